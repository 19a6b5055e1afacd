#pragma once
// Another process that holds an archive file exclusively: the stock sqlite3 program, given
// the lock and kept waiting on its input until the object goes.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace provearchivio {

class AltroProcesso
{
public:
    static QString Programma() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

    // True once the other process holds the file.
    bool Tengo(const QString &file)
    {
        processo_.start(Programma(), {file});
        if (!processo_.waitForStarted())
            return false;
        processo_.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
        QByteArray uscita;
        while (!uscita.contains("held") && processo_.waitForReadyRead(10000))
            uscita += processo_.readAllStandardOutput();
        return uscita.contains("held");
    }
    // Lets the file go and waits for the process to end.
    bool Lascio()
    {
        if (processo_.state() == QProcess::NotRunning)
            return true;
        processo_.closeWriteChannel();
        return processo_.waitForFinished(10000);
    }
    ~AltroProcesso() { Lascio(); }

private:
    QProcess processo_;
};

} // namespace provearchivio
