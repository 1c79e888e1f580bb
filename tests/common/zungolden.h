#pragma once
// Golden files: what a test produced against the file it must equal. A difference leaves
// "<golden>.new" beside it for reading (or copying over); an equal result removes it.
#include <QtTest/QtTest>

namespace ZunTest {

// `what` names the dump in the failure; with `regenerateVariable` set to 1 in the
// environment the golden file is written instead of compared.
inline void compareWithGolden(const QByteArray& actual, const QString& goldenPath, const char* what,
                              const char* regenerateVariable = nullptr)
{
    QFile golden(goldenPath);
    if (regenerateVariable && qEnvironmentVariableIntValue(regenerateVariable) == 1) {
        QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(actual);
        return;
    }
    const QByteArray expected = golden.open(QIODevice::ReadOnly) ? golden.readAll() : QByteArray();
    QFile fresh(goldenPath + ".new");
    if (actual == expected) {
        fresh.remove();
        return;
    }
    QVERIFY(fresh.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fresh.write(actual);
    QFAIL(qPrintable(QLatin1String(what) + " differs from " + goldenPath + "; see " +
                     fresh.fileName()));
}

} // namespace ZunTest
