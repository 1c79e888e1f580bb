#pragma once
// Several Qt Test classes share one executable per room: each test file registers
// its class with ZUN_TEST and the common main runs them all in turn, or, when test
// functions are named on the command line, only the classes that have them.
#include <QtTest/QtTest>
#include <functional>
#include <vector>

namespace ZunTest {
using Factory = std::function<QObject*()>;
struct Entry {
    // The class's slots are read here, so that a named function is routed (or
    // refused) before any test object is built.
    const QMetaObject* meta;
    Factory make;
};
std::vector<Entry>& registry();
struct Registrar {
    Registrar(const QMetaObject* meta, Factory f) { registry().push_back({meta, std::move(f)}); }
};
// Folder with the test fixtures of the source tree (tests/data).
QString dataDir();
} // namespace ZunTest

#define ZUN_TEST(Class)                                                                            \
    static ZunTest::Registrar zunTestRegistrar_##Class(&Class::staticMetaObject,                   \
                                                       [] { return static_cast<QObject*>(new Class); });

// The current row's value of a data column, usable inside an expression
// (QFETCH declares a variable and so cannot be).
#define ZUN_DATA(Type, name)                                                                       \
    (*static_cast<Type*>(QTest::qData(#name, ::qMetaTypeId<std::remove_cv_t<Type>>())))
