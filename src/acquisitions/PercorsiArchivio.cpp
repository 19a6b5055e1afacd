/*
 * Turns the brand, model and identifier of a sheet into folder and file paths under the
 * recordings' root, and makes folders and moves, deletes and copies recordings there.
 * RisolvoPercorso builds the paths; the operations that change recordings check them again with
 * SottoRadiceDati, since a link on disk may have changed in between. The file operations answer 0
 * or a system error number, which CodiceErroreFile maps to the codes of this program. Deletions
 * and copies share one settable fault function, asked before the disk is touched.
 */
#include "acquisitions/PercorsiArchivio.h"
#include "acquisitions/Prove.h"

#include "files/NomiArchivio.h"
#include "platform/WholeFile.h"
#include "shell/File.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace acquisitions {

namespace fs = std::filesystem;

namespace {

fs::path Percorso(const QString &testo) { return fs::path(testo.toStdString()); }

// The entry of the folder that matches the name without regard to case (the first in byte
// order), or the name itself.
QString Voce(const QString &cartella, const QString &nome)
{
    QStringList uguali;
    const QDir dir(cartella);
    if (dir.exists())
        for (const QString &voce : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (voce.compare(nome, Qt::CaseInsensitive) == 0)
                uguali << voce;
    if (uguali.isEmpty())
        return nome;
    // Folder listings have no order to rely on, so sorting makes the choice repeatable: with "ABC"
    // and "Abc" both present, "ABC" wins even when "Abc" was asked for.
    std::sort(uguali.begin(), uguali.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    return uguali.front();
}

// Links are resolved in the part of the path that exists and the rest is only normalised, so a
// file not yet made can be checked too. A failure gives an empty text, which the callers take as
// no match.
QString Canonico(const QString &percorso)
{
    std::error_code e;
    const fs::path p = fs::weakly_canonical(Percorso(percorso), e);
    return e ? QString() : QDir::cleanPath(QString::fromStdString(p.string()));
}

} // namespace

bool CarattereAmmesso(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
           || QStringView(u"()-_[]").contains(c);
}

std::optional<CarattereRifiutato> ControlloChiave(const QString &testo)
{
    // An empty text has nothing to refuse and passes.
    const auto rifiutato = std::find_if_not(testo.begin(), testo.end(), CarattereAmmesso);
    if (rifiutato == testo.end())
        return std::nullopt;
    const qsizetype posizione = rifiutato - testo.begin();
    // A character stored as two units is reported whole: after "AB" it gives position 2 and a text
    // of length 2, not half a character.
    const bool coppia = rifiutato->isHighSurrogate() && posizione + 1 < testo.size() && testo[posizione + 1].isLowSurrogate();
    return CarattereRifiutato{posizione, testo.mid(posizione, coppia ? 2 : 1)};
}

bool TestoAmmesso(const QString &testo)
{
    return !ControlloChiave(testo);
}

bool ComponenteAmmessa(const QString &testo)
{
    return files::NomeCartellaValido(testo);
}

QString RadiceDati()
{
    return QDir::cleanPath(shell::PercorsoProgramma(QString::fromLatin1(CartellaDati)));
}

bool SottoRadiceDati(const QString &percorso)
{
    const QString radice = Canonico(RadiceDati());
    const QString p = Canonico(percorso);
    // The added slash keeps out the root itself and neighbours sharing its beginning: for root
    // "/p/D", "/p/D2/x" is refused.
    return !radice.isEmpty() && !p.isEmpty() && p.startsWith(radice + u'/');
}

std::optional<PercorsoDati> RisolvoPercorso(const QString &marca, const QString &modello, const QString &identificativo)
{
    if (!ComponenteAmmessa(marca) || !ComponenteAmmessa(modello) || !ComponenteAmmessa(identificativo))
        return std::nullopt;
    const QString radice = RadiceDati();
    // Each level is looked up inside the folder found for the level before, so a key typed in
    // another letter case reaches the folders already there. A link leading out of the root at any
    // level refuses the whole key.
    const QString cartellaMarca = radice + u'/' + Voce(radice, marca.trimmed());
    const QString cartella = cartellaMarca + u'/' + Voce(cartellaMarca, modello.trimmed());
    const QString file = cartella + u'/' + Voce(cartella, identificativo.trimmed() + QLatin1String(EstensioneDati));
    if (!SottoRadiceDati(cartellaMarca) || !SottoRadiceDati(cartella) || !SottoRadiceDati(file))
        return std::nullopt;
    return PercorsoDati{cartella, file};
}

int CreoCartellaDati(const PercorsoDati &percorso)
{
    if (!SottoRadiceDati(percorso.cartella))
        return EACCES;
    std::error_code e;
    fs::create_directories(Percorso(percorso.cartella), e);
    if (e)
        return e.value();
    // A level made meanwhile as a link elsewhere is not followed.
    return SottoRadiceDati(percorso.cartella) && fs::is_directory(Percorso(percorso.cartella), e) ? 0 : ENOTDIR;
}

namespace {

// An empty function means no fault; a set one may still return 0 to let the operation go on.
std::function<int()> &GuastoScrittura()
{
    static std::function<int()> guasto;
    return guasto;
}

} // namespace

void prove::ImpostoGuastoScrittura(std::function<int()> guasto)
{
    GuastoScrittura() = std::move(guasto);
}

int CancelloFileDati(const QString &file)
{
    if (!SottoRadiceDati(file))
        return EACCES;
    if (GuastoScrittura())
        if (const int guasto = GuastoScrittura()())
            return guasto;
    std::error_code e;
    // Removing a file that is not there is no error, so it answers 0.
    fs::remove(Percorso(file), e);
    return e.value();
}

int SpostoDaParte(const QString &file, QString *nuovoNome)
{
    if (!SottoRadiceDati(file))
        return EACCES;
    std::error_code e;
    for (int n = 0; n < 1000; ++n) {
        const QString altro = file + QStringLiteral(".OLD") + (n == 0 ? QString() : QString::number(n));
        // The link itself is examined, not its target: a dangling link also counts as a taken
        // name, which the rename would otherwise replace.
        if (fs::exists(fs::symlink_status(Percorso(altro), e)))
            continue;
        fs::rename(Percorso(file), Percorso(altro), e);
        // The name is handed back only on success; CancelloSchedaERegistrazione reads an empty one
        // as nothing moved.
        if (!e && nuovoNome)
            *nuovoNome = altro;
        return e.value();
    }
    return EEXIST;
}

int CopioFile(const QString &sorgente, const QString &destinazione)
{
    // A fault set for the tests stands for a medium that refuses the copy: the destination
    // stays as it was.
    if (GuastoScrittura())
        if (const int guasto = GuastoScrittura()())
            return guasto;
    // No folder check is made here, so either path may lie outside the root; CopioFileDati adds
    // that check.
    return platform::copyWholeFile(sorgente, destinazione).systemError;
}

int CopioFileDati(const QString &sorgente, const QString &destinazione)
{
    if (!SottoRadiceDati(sorgente) || !SottoRadiceDati(destinazione))
        return EACCES;
    return CopioFile(sorgente, destinazione);
}

bool InRadiceDati(const QString &percorso)
{
    // Unlike SottoRadiceDati, this accepts the root itself.
    const QString radice = Canonico(RadiceDati());
    return !radice.isEmpty() && (Canonico(percorso) == radice || SottoRadiceDati(percorso));
}

bool StessoFile(const QString &a, const QString &b)
{
    const QString ca = Canonico(a);
    // Paths differing only in letter case count as one file, even where the disk keeps them apart.
    if (!ca.isEmpty() && ca.compare(Canonico(b), Qt::CaseInsensitive) == 0)
        return true;
    // Another name of the same file: a hard link, or a folder mounted a second time.
    std::error_code e;
    return fs::equivalent(Percorso(a), Percorso(b), e) && !e;
}

int CodiceErroreFile(int errore, bool cartella)
{
    switch (errore) {
    case ENOENT:
    // ENOENT gives 76 for a folder and 53 for a file; ENOTDIR gives 76 for both.
    case ENOTDIR: return cartella || errore == ENOTDIR ? 76 : 53;
    case ENOSPC:
    case EDQUOT: return 61;
    case EMFILE:
    case ENFILE: return 67;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return 71;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: return 75;
    // Here 0 means the error has no code of its own, not that the operation succeeded.
    default: return 0;
    }
}

} // namespace acquisitions
