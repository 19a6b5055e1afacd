/*
 * Judges typed names before they become paths and lists what an archive folder holds. Folder and
 * set names go through one check that differs only in the extra characters refused. The
 * containment test compares canonical paths, so a link cannot make an outside folder look inside.
 * The base-name list is built on the extension list and merges names that differ only in case or
 * outer spaces.
 */
#include "files/NomiArchivio.h"

#include "platform/Paths.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace files {

namespace {

constexpr char16_t RifiutatiCartella[] = u":*?\"<>|/\\";

bool Nome(const QString &nome, QStringView altriRifiutati)
{
    const QString n = nome.trimmed();
    if (n.isEmpty() || n == u"." || n == u"..")
        return false;
    for (QChar c : n) {
        if (!CarattereCartellaValido(c) || altriRifiutati.contains(c))
            return false;
    }
    return true;
}

// The deepest existing folder of a path, canonical; "" when none.
QString ParteEsistente(const QString &percorso)
{
    QString p = QDir::cleanPath(percorso);
    while (!p.isEmpty()) {
        const QFileInfo info(p);
        if (info.exists())
            return info.canonicalFilePath();
        const qsizetype barra = p.lastIndexOf(u'/');
        if (barra < 0)
            return QString();
        // "/a/b" is cut to "/a" and then to "/", so that an absolute path ends at the root folder
        // instead of an empty string.
        p = barra == 0 ? QStringLiteral("/") : p.left(barra);
    }
    return QString();
}

} // namespace

bool CarattereCartellaValido(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() != 0x7F && !QStringView(RifiutatiCartella).contains(c);
}

bool CarattereRifiutato(int carattere)
{
    return carattere == ',' || carattere == '.' || carattere == '\\' || carattere == '/';
}

bool NomeCartellaValido(const QString &nome)
{
    return Nome(nome, {});
}

bool NomeSetValido(const QString &nome)
{
    return Nome(nome, u",.");
}

bool CartellaNellaRadice(const QString &radice, const QString &cartella)
{
    const QString r = QFileInfo(radice).canonicalFilePath();
    // A root that does not exist has no canonical path, and nothing can lie in it.
    if (r.isEmpty())
        return false;
    // What does not exist yet is made below the deepest existing part, by plain names.
    const QString esistente = ParteEsistente(cartella);
    // The separator is added before the comparison, so that a root "/x/LPG" does not take
    // "/x/LPG2" for its own; a root "/" has it already.
    return esistente == r || esistente.startsWith(r.endsWith(u'/') ? r : r + u'/');
}

QStringList ListaFile(const QString &cartella, const QString &estensioni)
{
    const QDir dir(platform::nativePath(cartella));
    QStringList nomi;
    for (const QString &pezzo : estensioni.split(u'/', Qt::SkipEmptyParts)) {
        QString e = pezzo.trimmed();
        if (e.isEmpty())
            continue;
        if (!e.startsWith(u'.'))
            e.prepend(u'.');
        QStringList trovati;
        for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*") + e}, QDir::Files | QDir::NoSymLinks))
            trovati << f.fileName();
        std::sort(trovati.begin(), trovati.end(), [](const QString &a, const QString &b) {
            // Names equal but for case fall back to the exact comparison, which keeps their order
            // fixed.
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        nomi << trovati;
    }
    return nomi;
}

QStringList ListaFileOVQ(const QString &cartella)
{
    const shell::Edizione &e = shell::edizione();
    QString estensioni = e.EstImmagine;
    if (e.EdizioneKPW)
        estensioni += u'/' + e.EstParametri;
    QStringList nomi;
    for (const QString &file : ListaFile(cartella, estensioni)) {
        // The four characters are the dot and a three-character extension: "ABC.F93" gives "ABC".
        const QString base = file.left(file.size() - 4);
        const bool presente = std::any_of(nomi.begin(), nomi.end(), [&](const QString &n) {
            return n.trimmed().compare(base.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (!presente)
            nomi << base;
    }
    return nomi;
}

} // namespace files
