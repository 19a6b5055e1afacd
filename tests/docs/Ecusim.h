#pragma once
// ecusim as the installer starts it, for the tests that play what the docs say of it: its
// first line is the pseudo-terminal it serves, and each command typed on its standard input
// is answered by a line.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace provadocs {

// ecusim as the installer starts it: its first line is the pseudo-terminal it serves.
class Ecusim
{
public:
    explicit Ecusim(const QStringList &opzioni = {})
    {
        processo_.start(QStringLiteral(ECUSIM), opzioni);
        if (processo_.waitForStarted(5000) && processo_.waitForReadyRead(5000))
            percorso_ = QString::fromLocal8Bit(processo_.readLine()).trimmed();
    }
    ~Ecusim()
    {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
    const QString &percorso() const { return percorso_; }
    // A command typed on its standard input and the line it answers.
    QString Comando(const QString &comando)
    {
        processo_.write((comando + u'\n').toLocal8Bit());
        processo_.waitForBytesWritten(1000);
        while (!processo_.canReadLine())
            if (!processo_.waitForReadyRead(2000))
                return QString();
        return QString::fromLocal8Bit(processo_.readLine()).trimmed();
    }

private:
    QProcess processo_;
    QString percorso_;
};

} // namespace provadocs
