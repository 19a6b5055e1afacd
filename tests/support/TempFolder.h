#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempFolder
{
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // Full path of a file inside the folder.
    QString file(const QString &name) const;
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    bool exists(const QString &name) const;
    // Copies a file delivered with the program (data/, a language file say) into the folder.
    void copyDelivered(const QString &name) const;

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
