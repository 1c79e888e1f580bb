#pragma once
// Several Qt Test classes share one executable per room: each test file registers
// its class with ZUN_TEST and the common main runs them all in turn, or, when test
// functions are named on the command line, only the classes that have them.
#include <QtTest/QtTest>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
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

// Runs `check` as a user without privileges: directly, or, for root (who may read and
// write anything), in a forked child that has become "nobody". True when it returned true.
inline bool asUnprivileged(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace ZunTest

#define ZUN_TEST(Class)                                                                            \
    static ZunTest::Registrar zunTestRegistrar_##Class(                                            \
        &Class::staticMetaObject, [] { return static_cast<QObject*>(new Class); });

// The current row's value of a data column, usable inside an expression
// (QFETCH declares a variable and so cannot be).
#define ZUN_DATA(Type, name)                                                                       \
    (*static_cast<Type*>(QTest::qData(#name, ::qMetaTypeId<std::remove_cv_t<Type>>())))
