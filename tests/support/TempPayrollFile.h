/*
 * Creates a new PAYROLL file in a temporary folder and keeps its connection open, so that a test
 * can fill it with rows. The constructor makes the file and takes over the connection;
 * addEmployee() builds an INSERT and hands it to exec(), which binds the values and turns an SQL
 * error into a test failure.
 */
#pragma once

#include "database/embedded/EmbeddedConnection.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh embedded PAYROLL file in a temporary folder, opened as host "kiosk-01".
class TempPayrollFile
{
public:
    static inline const QString kHost = QStringLiteral("kiosk-01");

    TempPayrollFile()
    {
        path = dir.filePath(QStringLiteral("payroll.db"));
        auto created = EmbeddedConnection::create(path, kHost);
        EXPECT_TRUE(created.ok()) << created.status.description().toStdString();
        connection = std::move(created.value);
    }

    // Runs SQL with bound values; fails the test on error.
    void exec(const QString &text, const QVariantList &values = {})
    {
        QSqlQuery q(connection->database());
        // A failed ASSERT returns from exec() only; the calling test goes on.
        ASSERT_TRUE(q.prepare(text)) << text.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << text.toStdString();
    }

    void addEmployee(const QString &empNum, const QString &last, const QString &first, const QVariant &middle,
                     const QVariant &department, const QString &table = QStringLiteral("tbpMaster"),
                     const QVariant &machineNum = {})
    {
        // SQL cannot bind a table name, so arg() puts it into the text; the values are bound.
        exec(QStringLiteral("INSERT INTO %1 (empnum, MachineNum, Lastname, Firstname, MiddleName, DepartmentCode) "
                            "VALUES (?, ?, ?, ?, ?, ?)").arg(table),
             {empNum, machineNum, last, first, middle, department});
    }

    // Declared before connection, so it is destroyed after it: the database closes before its
    // folder is removed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<EmbeddedConnection> connection;
};
