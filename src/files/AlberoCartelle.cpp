/*
 * Walks the archive folders on disk and fills a tree view with them, in two stages: ElencoCartelle
 * builds a flat list in memory, level by level, and CreoAlberoCartelle turns each row into a node.
 * Pictures must be in the tree before it is filled, because each node's picture is looked up as
 * the node is added; PreparoImmagini and CaricoMarchi put them there. The programming and save
 * screens differ only in the roots, fuels and path to select that they pass in. The node index
 * found is handed back through a reference, and SelezionoNodo can later take it.
 */
#include "files/AlberoCartelle.h"

#include "files/FileTaratura.h"
#include "files/NomiArchivio.h"
#include "files/StatoFile.h"

#include "ecu/Parametri.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/forms/TreeView.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace files {

namespace {

// The running number of a folder among its parent's is a signed 16-bit counter.
constexpr int MassimoSottocartelle = std::numeric_limits<qint16>::max();

// Names equal but for their case, possible on a case-sensitive disk, are put in order by the exact
// comparison, so the running numbers come out the same on each walk.
bool PerNome(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// The folders of a folder of this file system, sorted by name.
QStringList Sottocartelle(const QString &cartella)
{
    // Leaving links out also keeps the walk finite: a link to a folder above would otherwise be
    // descended again and again.
    QStringList nomi = QDir(cartella).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    std::sort(nomi.begin(), nomi.end(), PerNome);
    return nomi;
}

// A name that is none of the three fuels gives false, so other folders directly under a root are
// left out with all they hold.
bool CarburanteMostrato(const QString &nome, Carburanti c)
{
    const QString n = nome.trimmed().toUpper();
    return (n == QLatin1String(CartellaLPG) && c.lpg) || (n == QLatin1String(CartellaCNG) && c.cng)
           || (n == QLatin1String(CartellaLiquid) && c.liquid);
}

QString Ultima(const QString &percorso)
{
    // Without a separator lastIndexOf gives -1 and the whole text is returned: "USER_MAPS" stays
    // itself, "USER_MAPS\CNG" gives "CNG".
    return percorso.mid(percorso.lastIndexOf(u'\\') + 1);
}

} // namespace

Carburanti CarburantiEdizione()
{
    return {true, true, shell::edizione().conLiquid()};
}

void CreoCartelleCarburanti(const QString &radice, Carburanti carburanti)
{
    const std::pair<const char *, bool> cartelle[] = {
        {CartellaLPG, carburanti.lpg}, {CartellaCNG, carburanti.cng}, {CartellaLiquid, carburanti.liquid}};
    for (const auto &[nome, mostrata] : cartelle)
        if (mostrata)
            shell::CreoPercorso(shell::PercorsoProgramma(radice + u'\\' + QLatin1String(nome) + u'\\'));
}

std::vector<RigaElencoCartelle> ElencoCartelle(const QString &primaRadice, const QString &secondaRadice,
                                               Carburanti carburanti)
{
    std::vector<RigaElencoCartelle> elenco{{QStringLiteral("1"), primaRadice}};
    if (!secondaRadice.trimmed().isEmpty())
        elenco.push_back({QStringLiteral("2"), secondaRadice});
    // Each folder's path on this file system: the roots looked up in any letter case, their
    // folders by the names listed.
    QStringList nativi;
    // nativi runs parallel to elenco, one entry per row at the same position; whatever adds a row
    // must add to both.
    for (const RigaElencoCartelle &r : elenco)
        nativi << shell::PercorsoProgramma(r.percorso);
    std::size_t inizio = 0;
    while (inizio < elenco.size()) {
        // Rows from inizio up to fine are one level; their subfolders are appended after fine and
        // become the next one. The loop ends when a level adds nothing.
        const std::size_t fine = elenco.size();
        for (std::size_t i = inizio; i < fine; ++i) {
            // Copies, not references: the push_back below may reallocate elenco and nativi.
            const QString chiave = elenco[i].chiave, percorso = elenco[i].percorso, nativo = nativi[qsizetype(i)];
            const bool radice = !chiave.contains(u'_');
            int n = 1;
            for (const QString &nome : Sottocartelle(nativo)) {
                if (n > MassimoSottocartelle)
                    break;
                // Skipped before n grows, so hidden fuels leave no gap. With CNG, LIQUID and LPG
                // on disk and LIQUID not shown, the keys are 1_1 for CNG and 1_2 for LPG.
                if (radice && !CarburanteMostrato(nome, carburanti))
                    continue;
                elenco.push_back({chiave + u'_' + QString::number(n), percorso + u'\\' + nome});
                nativi << nativo + u'/' + nome;
                ++n;
            }
        }
        inizio = fine;
    }
    return elenco;
}

void CreoAlberoCartelle(const QString &primaRadice, const QString &secondaRadice, Carburanti carburanti,
                        platform::TreeView &albero, const QString &daSelezionare, qint32 &indice)
{
    indice = -1;
    const std::vector<RigaElencoCartelle> elenco = ElencoCartelle(primaRadice, secondaRadice, carburanti);
    albero.clearNodes();
    std::set<QString> genitori;
    for (const RigaElencoCartelle &riga : elenco) {
        const qsizetype sottolineato = riga.chiave.lastIndexOf(u'_');
        // The parent's key is the row's key up to its last underscore: "1_2_1" gives "C1_2". Level
        // order guarantees that the parent's row came earlier.
        const QString genitore = sottolineato < 0 ? QString() : u'C' + riga.chiave.left(sottolineato);
        const QString testo = Ultima(riga.percorso);
        QString immagine = testo.toUpper();
        if (!albero.hasImage(immagine))
            immagine = albero.hasImage(QLatin1String(ImmagineCartella)) ? QString::fromLatin1(ImmagineCartella) : QString();
        try {
            albero.addNode(riga.percorso.contains(u'\\') ? genitore : QString(), u'C' + riga.chiave, testo, immagine);
        } catch (const std::exception &) {
            continue;   // a node that cannot be added is left out, and so are its children
        }
        if (riga.percorso.contains(u'\\'))
            genitori.insert(genitore);
    }
    // Sorted once each, when all their children are in.
    for (const QString &g : genitori)
        albero.setSorted(g, true);
    const QString cercato = daSelezionare.trimmed().toUpper();
    if (cercato.isEmpty())
        return;
    for (std::size_t i = 0; i < elenco.size(); ++i) {
        if (elenco[i].percorso.trimmed().toUpper() == cercato) {
            // The index is asked of the tree by key; the position in elenco would not do, as it
            // counts from 0 and includes rows whose node was left out.
            indice = albero.indexOf(u'C' + elenco[i].chiave);
            return;
        }
    }
}

void PreparoImmagini(platform::TreeView &albero)
{
    albero.setIconSize(DimensioneImmagini());
    albero.addImage(QString::fromLatin1(ImmagineCartella), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}

void CaricoMarchi(platform::TreeView &albero)
{
    const QDir dir(shell::PercorsoProgramma(QStringLiteral("MARK")));
    if (!dir.exists())
        return;
    // QDir matches name filters without regard to case unless told otherwise, so "Fiat.bmp" is
    // found too and gets the key "FIAT".
    QStringList nomi = dir.entryList({QStringLiteral("*.BMP")}, QDir::Files);
    std::sort(nomi.begin(), nomi.end(), PerNome);
    for (const QString &nome : nomi) {
        const QString chiave = nome.left(nome.size() - 4).toUpper();
        // A file named "*.BMP" would otherwise claim the key of the plain folder picture.
        if (chiave == QLatin1String(ImmagineCartella))
            continue;
        QImageReader lettore(dir.filePath(nome));
        const QImage immagine = lettore.read();
        if (immagine.isNull())
            continue;   // not a bitmap that can be read
        albero.addImage(chiave, QIcon(QPixmap::fromImage(immagine.scaled(DimensioneImmagini(), Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation))));
    }
}

void SelezionoNodo(platform::TreeView &albero, qint32 &indice)
{
    if (indice == -1)
        return;
    const QString chiave = albero.keyAt(indice);
    if (chiave.isEmpty()) {
        indice = 0;
        return;
    }
    albero.selectNode(chiave);
}

void CaricoAlberoMappeTaratura(platform::TreeView &albero, const QString &daSelezionare, qint32 &indice)
{
    const kline::SospendoTimeOut sospeso;
    const bool utente = shell::edizione().EdizioneKPW || kline::stato().CentralinaModificabile;
    // A blank second root is dropped by ElencoCartelle, leaving the edition's maps folder alone.
    CreoAlberoCartelle(shell::edizione().CartellaMappe, utente ? QString::fromLatin1(CartellaArchivio) : QString(),
                       CarburantiEdizione(), albero, daSelezionare, indice);
}

Carburanti CarburantiSalva()
{
    const shell::Edizione &e = shell::edizione();
    if (!shell::stato().ProceduraGuidataAttiva)
        return CarburantiEdizione();
    if (e.EdizioneTKR || e.EdizioneTKRHVP)
        return {true, true, false};
    // The value is rounded to a whole number and read as bits: 4 for liquid, 2 for methane. Liquid
    // is tested first, so 6 counts as liquid; 3 gives CNG alone, and 1 falls through to LPG alone.
    const qint64 tipo = std::llround(ecu::parametri().TipoImpianto.Valore);
    const bool liquido = (tipo & 4) / 4 == 1;
    const bool metano = (tipo & 2) / 2 == 1;
    // Outside the KPW edition a liquid installation is shown the LPG folder.
    if (liquido)
        return e.EdizioneKPW ? Carburanti{false, false, true} : Carburanti{true, false, false};
    if (metano)
        return {false, true, false};
    return {true, false, false};
}

void CaricoAlberoMappeSalva(platform::TreeView &albero)
{
    const kline::SospendoTimeOut sospeso;
    StatoFile &s = stato();
    CreoAlberoCartelle(QString::fromLatin1(CartellaArchivio), QString(), CarburantiSalva(), albero,
                       s.PercorsoSalvaOnline, s.NodoSalvaOnline);
}

} // namespace files
