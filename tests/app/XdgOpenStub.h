// A stand-in for xdg-open, found first on PATH while it lives: a script that records
// the path it was given and ends with a chosen exit code (0 opened, 3 no program
// for the type, 4 the program failed), or no xdg-open on PATH at all. The program
// under test starts it as it would start the real one.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class XdgOpenStub {
public:
    static constexpr int kMissing = -1;

    explicit XdgOpenStub(int exitCode) : m_oldPath(qgetenv("PATH"))
    {
        if (exitCode != kMissing) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            if (script.open(QIODevice::WriteOnly)) {
                // Shell built-ins only: PATH holds nothing else.
                script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(Record()) + "\"\nexit " +
                             QByteArray::number(exitCode) + "\n");
                script.close();
                script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~XdgOpenStub() { qputenv("PATH", m_oldPath); }
    XdgOpenStub(const XdgOpenStub&) = delete;
    XdgOpenStub& operator=(const XdgOpenStub&) = delete;

    // The path the opener was started with; empty while it has not run.
    QString Opened() const
    {
        QFile f(Record());
        return f.open(QIODevice::ReadOnly) ? QFile::decodeName(f.readAll()) : QString();
    }

private:
    QString Record() const { return m_dir.filePath(QStringLiteral("opened")); }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
