#pragma once
// Several Qt Test classes share one executable per room: each test file registers
// its class with ZUN_TEST and the common main runs them all in turn.
#include <QtTest/QtTest>
#include <functional>
#include <vector>

namespace ZunTest {
using Factory = std::function<QObject*()>;
std::vector<Factory>& registry();
struct Registrar {
    explicit Registrar(Factory f) { registry().push_back(std::move(f)); }
};
// Folder with the test fixtures of the source tree (tests/data).
QString dataDir();
} // namespace ZunTest

#define ZUN_TEST(Class)                                                                            \
    static ZunTest::Registrar zunTestRegistrar_##Class([] { return static_cast<QObject*>(new Class); });

// The current row's value of a data column, usable inside an expression
// (QFETCH declares a variable and so cannot be).
#define ZUN_DATA(Type, name)                                                                       \
    (*static_cast<Type*>(QTest::qData(#name, ::qMetaTypeId<std::remove_cv_t<Type>>())))
