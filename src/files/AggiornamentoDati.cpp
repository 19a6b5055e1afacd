/*
 * Copies a delivery folder over the program folder, step by step, for the product model of the
 * running edition. Two read-only checks look at the delivery: one finds files that belong to other
 * models, the other finds at least one thing worth installing. EseguoPassi calls neither of them,
 * so a caller that wants their answer has to ask before starting. It walks the list built by
 * PassiAggiornamento in order and hands each step to the single-folder copy or the tree copy,
 * which share one copying loop. A false from that loop travels up as a cancel, while a failed copy
 * leaves as ErroreAggiornamento, which nothing here catches. Files copied before either event stay
 * copied.
 */
#include "files/AggiornamentoDati.h"

#include "files/OperazioniArchivio.h"

#include "catalog/Database.h"
#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace files {

namespace {

using shell::Modello;

const QString SezioneAggiornamento = QStringLiteral("AggModel");

// One item of the model and content checks: a file (a name or a "*" pattern) or a folder, in
// a subfolder of the delivery ("" for the folder itself, "\" between folders).
struct Voce
{
    const char *cartella;
    const char *nome;
    // Chooses whether the lookup lists folders or files, so a plain file called NORDA_MAPS does
    // not match the folder entry of that name.
    bool diCartella = false;
};

// Only the models a row names; an empty list is every model.
struct Riga
{
    // An initializer_list does not own its elements. The rows work because they and the model
    // lists they copy stand at namespace scope, so the arrays behind them live as long as the
    // program; a row built from temporaries inside a function would be left pointing at dead
    // storage.
    std::initializer_list<Modello> modelli;
    std::initializer_list<Voce> voci;
};

constexpr std::initializer_list<Modello> Tutti{};
// Both TKR variants share these rows, so a file refused for one is refused for the other.
constexpr std::initializer_list<Modello> SoloTKR{Modello::TKR, Modello::TKRHVP};
constexpr std::initializer_list<Modello> SoloV93M{Modello::V93M};
constexpr std::initializer_list<Modello> Solo93{Modello::M93};

// Files and folders of other product models: a delivery holding any of them is refused.
const Riga AltriModelli[] = {
    {Tutti,
     {{"", "PRODOTTI.INI"}, {"", "PRODOTTI_ZEPH.INI"}, {"", "*.LNG"}, {"", "*.DGN"}, {"", "PRODOTTI_38.INI"},
      {"", "*.L38"}, {"", "*.D38"}, {"", "PRODOTTI_ZEPHMARK.INI"}, {"", "*.LZM"}, {"", "*.DZM"}}},
    {SoloTKR,
     {{"", "PRODOTTI_93.INI"}, {"", "PRODOTTI_93_LIQUID.INI"}, {"", "PRODOTTI_93M.INI"},
      {"", "PRODOTTI_93M_LIQUID.INI"}}},
    {SoloV93M, {{"", "PRODOTTI_93.INI"}, {"", "PRODOTTI_93_LIQUID.INI"}, {"", "PRODOTTI_TKR.INI"}}},
    {Solo93, {{"", "PRODOTTI_TKR.INI"}, {"", "PRODOTTI_93M.INI"}, {"", "PRODOTTI_93M_LIQUID.INI"}}},
    {Tutti,
     {{"SENSORI", "SENSORI.MDB"}, {"SENSORI", "SENSORI_KPW.MDB"}, {"SENSORI", "SENSORI38.MDB"},
      {"SENSORI", "SENSORI38_KPW.MDB"}, {"SENSORI", "SENSORIZEPH.MDB"}, {"SENSORI", "SENSORIZEPH_KPW.MDB"},
      {"SENSORI", "SENSORIZEPHMARK.MDB"}, {"SENSORI", "SENSORIZEPHMARK_KPW.MDB"}}},
    {SoloTKR,
     {{"SENSORI", "SENSORI93.MDB"}, {"SENSORI", "SENSORI93_KPW.MDB"}, {"SENSORI", "DIAGNOSTICA_93.MDB"},
      {"SENSORI", "SENSORI93M.MDB"}, {"SENSORI", "SENSORI93M_KPW.MDB"}, {"SENSORI", "DIAGNOSTICA_93M.MDB"}}},
    {SoloV93M,
     {{"SENSORI", "SENSORI93.MDB"}, {"SENSORI", "SENSORI93_KPW.MDB"}, {"SENSORI", "DIAGNOSTICA_93.MDB"},
      {"SENSORI", "SENSORITKR.MDB"}, {"SENSORI", "SENSORITKR_KPW.MDB"}, {"SENSORI", "DIAGNOSTICATKR.MDB"}}},
    {Solo93,
     {{"SENSORI", "SENSORITKR.MDB"}, {"SENSORI", "SENSORITKR_KPW.MDB"}, {"SENSORI", "DIAGNOSTICATKR.MDB"},
      {"SENSORI", "SENSORI93M.MDB"}, {"SENSORI", "SENSORI93M_KPW.MDB"}, {"SENSORI", "DIAGNOSTICA_93M.MDB"}}},
    {Tutti, {{"", "NORDA_MAPS", true}}},
};

// The products lists of each model: its own, and the LIQUID one of the KPW edition.
struct Prodotti
{
    Modello modello;
    const char *lista;
    // Null where the model has no such list; code that uses it tests the pointer first.
    const char *liquid;
};
// ProdottiDi dereferences the row it finds, so each model an edition can report needs a row here.
constexpr Prodotti ListeProdotti[] = {
    {Modello::TKRHVP, "PRODOTTI_TKRHVP.INI", nullptr},
    {Modello::TKR, "PRODOTTI_TKR.INI", nullptr},
    {Modello::V93M, "PRODOTTI_93M.INI", "PRODOTTI_93M_LIQUID.INI"},
    {Modello::M93, "PRODOTTI_93.INI", "PRODOTTI_93_LIQUID.INI"},
};

const Prodotti &ProdottiDi(Modello m)
{
    return *std::find_if(std::begin(ListeProdotti), std::end(ListeProdotti),
                         [m](const Prodotti &p) { return p.modello == m; });
}

QString L(const char *testo)
{
    return QString::fromLatin1(testo);
}

// Names are compared without regard to case; equal ones keep one order.
void Ordino(QStringList &nomi)
{
    // The second comparison settles names that differ only in case. With both PRODOTTI_93.INI and
    // prodotti_93.ini in a folder the capitals sort first, so callers that take the first match
    // get the same file on each run.
    std::sort(nomi.begin(), nomi.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

// The entries of a folder matching the pattern (a name, or "*" and "?" wildcards) in any
// case, of the kind asked: plain names only, never links, hidden entries (our own
// temporaries) left out.
QStringList Voci(const QString &cartella, const QString &modello, QDir::Filters tipo)
{
    // An empty folder is how Sotto reports a missing path. It must yield no names, because QDir
    // with an empty path would list the current directory instead.
    if (cartella.isEmpty())
        return {};
    const bool jolly = modello.contains(u'*') || modello.contains(u'?');
    // The converted pattern is anchored at both ends: "*.S19" matches boot.s19 but not
    // boot.s19.bak. It is used only when the name holds "*" or "?"; other names are compared as
    // plain text, so a bracket in one has no special meaning.
    const QRegularExpression regola(
        QRegularExpression::wildcardToRegularExpression(modello),
        QRegularExpression::CaseInsensitiveOption);
    QStringList nomi;
    for (const QString &n : QDir(cartella).entryList(tipo | QDir::NoSymLinks | QDir::NoDotAndDotDot))
        if (platform::isPlainFileName(n)
            && (jolly ? regola.match(n).hasMatch() : n.compare(modello, Qt::CaseInsensitive) == 0))
            nomi << n;
    Ordino(nomi);
    return nomi;
}

// The folder radice\relativa, each folder found in any case; "" when one is missing, is a
// link or is no folder.
QString Sotto(const QString &radice, const QStringList &parti)
{
    // With no parts the result is the root itself, unchecked, which is how a step without a
    // subfolder reaches the top of the delivery.
    QString percorso = radice;
    for (const QString &parte : parti) {
        // A part holding a wildcard counts as missing, so a path can never resolve to whichever
        // folder happens to match first.
        const QStringList trovate = parte.contains(u'*') || parte.contains(u'?') ? QStringList()
                                                                                : Voci(percorso, parte, QDir::Dirs);
        if (trovate.isEmpty())
            return QString();
        percorso = QDir(percorso).filePath(trovate.first());
    }
    return percorso;
}

QStringList Parti(const QString &relativa)
{
    // Empty parts are dropped, so "\SOFTWARE\LIQUID\" and "SOFTWARE\LIQUID" both give SOFTWARE,
    // LIQUID, and "" gives no parts at all.
    return relativa.split(u'\\', Qt::SkipEmptyParts);
}

bool Presente(const QString &perco, const QString &cartella, const QString &nome, bool diCartella = false)
{
    // A missing folder on the way is no error: Sotto gives "", Voci gives no names for it, and the
    // answer is simply false.
    return !Voci(Sotto(perco, Parti(cartella)), nome, diCartella ? QDir::Dirs : QDir::Files).isEmpty();
}

bool Presente(const QString &perco, const Voce &v)
{
    return Presente(perco, L(v.cartella), L(v.nome), v.diCartella);
}

// The destination folder radice\parti, each part found in any case; a missing part is made
// when asked (its reason recorded when it cannot be). "" when it is not there after. The
// program folder's own links are its layout and are followed.
QString CartellaDestinazioneAggiornamento(const QString &radice, const QStringList &parti, bool creo)
{
    QString percorso = radice;
    for (const QString &parte : parti) {
        const QString prossimo = QDir(percorso).filePath(platform::resolveEntry(percorso, parte));
        // isDir follows links, unlike the lookup in the delivery. A plain file standing where the
        // folder should be also fails this test and goes on to the creation or the error.
        if (!QFileInfo(prossimo).isDir()) {
            QString errore;
            if (!creo || !CreoCartellaArchivio(prossimo, &errore)) {
                // Without creation the reason recorded is that the folder does not exist.
                // CopioElenco reads the recorded reason back when it is given an empty
                // destination, so the empty return and this record belong together.
                shell::RegistroErroreFile(creo ? errore : QString::fromLocal8Bit(std::strerror(ENOENT)));
                return QString();
            }
        }
        percorso = prossimo;
    }
    return percorso;
}

QString Progresso(const QString &dire, const QString &nome)
{
    const QString testo = shell::LeggoTesto(SezioneAggiornamento, QStringLiteral("SEGNALAZIONE.4"));
    return dire.trimmed().isEmpty() ? testo + QStringLiteral(" (") + nome + u')'
                                    : testo + QStringLiteral(" (") + dire + u'\\' + nome + u')';
}

bool PiuRecente(const QFileInfo &destinazione, const QFileInfo &sorgente)
{
    // The difference is signed, so an older destination gives a negative number and is never
    // newer. One that is newer by exactly the tolerance still counts as not newer.
    return destinazione.lastModified().toMSecsSinceEpoch() - sorgente.lastModified().toMSecsSinceEpoch()
           > TolleranzaDataMs;
}

// The files of one folder, each asked about when it asks and copied over its destination.
// False on Cancel.
bool CopioElenco(const QString &da, const QString &a, const QStringList &nomi, const QString &dire,
                 bool controlloData, const AscoltoAggiornamento &ascolto)
{
    for (const QString &nome : nomi) {
        if (ascolto.avanzamento)
            ascolto.avanzamento(Progresso(dire, nome));
        // Tested inside the loop on purpose of the result: a missing destination is an error only
        // when there is a file to copy, and the progress text already names that file.
        if (a.isEmpty())
            throw ErroreAggiornamento(shell::UltimoErroreFile());
        const QFileInfo sorgente(QDir(da).filePath(nome));
        const QFileInfo destinazione(QDir(a).filePath(platform::resolveEntry(a, nome)));
        // A file listed that is gone (a medium pulled) fails here, not as an older source.
        if (!sorgente.isFile() || sorgente.isSymLink())
            throw ErroreAggiornamento(QString::fromLocal8Bit(std::strerror(ENOENT)));
        // Yes is the starting answer, so a file that is absent from the destination, is not newer
        // there, or belongs to a step without date control is replaced without a question.
        int risposta = shell::Risposta::Si;
        // With no listener to ask, the newer destination file is kept.
        if (controlloData && destinazione.isFile() && PiuRecente(destinazione, sorgente))
            risposta = ascolto.chiedoSostituzione ? ascolto.chiedoSostituzione() : shell::Risposta::No;
        if (risposta == shell::Risposta::Annulla)
            return false;
        // Any answer other than yes or cancel skips this one file and goes on with the next.
        if (risposta != shell::Risposta::Si)
            continue;
        QString errore;
        if (!CopioFileArchivio(sorgente.filePath(), destinazione.filePath(), &errore, DataCopia::Sorgente))
            throw ErroreAggiornamento(errore);
    }
    return true;
}

} // namespace

ErroreAggiornamento::ErroreAggiornamento(const QString &m)
    : std::runtime_error(m.toStdString()), motivo(m)
{
}

// True means the delivery must be refused. A path that is no folder gives false, so false alone
// does not prove that there is a delivery.
bool ControlloInversione(const QString &perco)
{
    if (!QFileInfo(perco).isDir())
        return false;
    const shell::Edizione &e = shell::edizione();
    const Modello m = e.modello();
    for (const Riga &riga : AltriModelli) {
        // An empty model list applies to everyone; otherwise the row counts only if it names the
        // running model. On M93, for example, PRODOTTI_TKR.INI is looked for but PRODOTTI_93.INI
        // is not, since that is its own list.
        if (riga.modelli.size() != 0 && std::find(riga.modelli.begin(), riga.modelli.end(), m) == riga.modelli.end())
            continue;
        for (const Voce &v : riga.voci)
            if (Presente(perco, v))
                return true;
    }
    // Fuel folders of the maps root holding a START folder belong to another layout.
    for (const char *carburante : {"CNG", "LPG"})
        if (Presente(perco, e.CartellaMappe + u'\\' + L(carburante), QStringLiteral("START"), true))
            return true;
    return false;
}

// One match is enough, and the tests follow the copy steps closely but not exactly. A delivery
// holding only MARK bitmaps gives false although a step would copy them, and in SENSORI only the
// edition's own database counts although the step copies each MDB file.
bool ControlloEsistenzaFile(const QString &perco)
{
    if (!QFileInfo(perco).isDir())
        return false;
    const shell::Edizione &e = shell::edizione();
    const Prodotti &p = ProdottiDi(e.modello());
    // The pointer test keeps models without a LIQUID list from passing null on as a file name.
    const bool liquid = e.conLiquid() && p.liquid;
    if (Presente(perco, QString(), L(p.lista)) || (liquid && Presente(perco, QString(), L(p.liquid))))
        return true;
    if (Presente(perco, QString(), QStringLiteral("*.L93")) || Presente(perco, QString(), QStringLiteral("*.D93")))
        return true;
    if (Presente(perco, QStringLiteral("CARICATORE"), QStringLiteral("*.S19")) || Presente(perco, QStringLiteral("SOFTWARE"), QStringLiteral("*.S19")))
        return true;
    if (platform::isPlainFileName(e.DatabaseSensori) && Presente(perco, QStringLiteral("SENSORI"), e.DatabaseSensori))
        return true;
    if (liquid && Presente(perco, QStringLiteral("SOFTWARE\\LIQUID"), QStringLiteral("*.S19")))
        return true;
    for (const QString &albero : {e.CartellaMappe, QStringLiteral("USER_MAPS"), QStringLiteral("START_MAPS")})
        if (Presente(perco, QString(), albero, true))
            return true;
    return false;
}

bool Aggiorno(const QString &dire, const QString &file, const QString &percorsoOr, const QString &percorsoDest,
              bool controlloData, const AscoltoAggiornamento &ascolto)
{
    const QString da = Sotto(percorsoOr, Parti(dire.trimmed()));
    const QStringList nomi = Voci(da, file.trimmed(), QDir::Files);
    // Returning before the destination is looked up lets a delivery leave out any of these files:
    // nothing is reported, and the step counts as done.
    if (nomi.isEmpty())
        return true;
    // A name that is no pattern is the one file of that name, whatever its case.
    const QStringList elenco = file.startsWith(u'*') ? nomi : QStringList{nomi.first()};
    const QString a = CartellaDestinazioneAggiornamento(percorsoDest, Parti(dire.trimmed()), false);
    return CopioElenco(da, a, elenco, dire.trimmed(), controlloData, ascolto);
}

bool Aggiorno1(const QString &dire, const QString &percorsoOr, const QString &percorsoDest,
               const AscoltoAggiornamento &ascolto)
{
    // The folders of the tree, the root first, then level by level; each as its parts.
    std::vector<QStringList> cartelle{Parti(dire)};
    // Walks the tree breadth first, one level per round. If START_MAPS holds A and B, and A holds
    // C, the order is START_MAPS, then A and B, then A\C. The loop ends with the first level that
    // has no subfolders; links are not listed, so they cannot make it circle.
    std::vector<QStringList> livello = cartelle;
    while (!livello.empty()) {
        std::vector<QStringList> prossimo;
        for (const QStringList &f : livello) {
            const QString sorgente = Sotto(percorsoOr, f);
            for (const QString &nome : Voci(sorgente, QStringLiteral("*"), QDir::Dirs))
                prossimo.push_back(f + QStringList{nome});
        }
        cartelle.insert(cartelle.end(), prossimo.begin(), prossimo.end());
        livello = std::move(prossimo);
    }

    const shell::Edizione &e = shell::edizione();
    // Only files with these extensions are copied; others in the tree are passed over without a
    // message. Parameter files are added for the KPW edition alone.
    QStringList estensioni{e.EstImmagine, e.EstMappe};
    if (e.EdizioneKPW)
        estensioni << e.EstParametri;
    for (const QStringList &f : cartelle) {
        // The folder is made before its files are listed, so the destination gets the whole folder
        // structure, empty folders included. A tree absent from the delivery still has its root in
        // the list, and that root is made too.
        const QString a = CartellaDestinazioneAggiornamento(percorsoDest, f, true);
        if (a.isEmpty())
            return false;
        const QString da = Sotto(percorsoOr, f);
        QStringList nomi;
        for (const QString &estensione : estensioni)
            nomi << Voci(da, u'*' + estensione, QDir::Files);
        // Date control is always on for trees: a newer map in the destination is replaced only
        // after a yes.
        if (!CopioElenco(da, a, nomi, f.join(u'\\'), true, ascolto))
            return false;
    }
    return true;
}

std::vector<PassoAggiornamento> PassiAggiornamento(const shell::Edizione &e)
{
    using T = PassoAggiornamento::Tipo;
    const Prodotti &p = ProdottiDi(e.modello());
    const bool liquid = e.conLiquid() && p.liquid;
    std::vector<PassoAggiornamento> passi;
    passi.push_back({T::FileSet, QString(), L(p.lista), QString(), true, false});
    if (liquid)
        passi.push_back({T::FileSet, QString(), L(p.liquid), QString(), true, false});
    passi.push_back({T::FileSet, QString(), QStringLiteral("*.L93"), QString(), true, false});
    passi.push_back({T::FileSet, QString(), QStringLiteral("*.D93"), QString(), true, false});
    passi.push_back({T::FileSet, QStringLiteral("CARICATORE"), QStringLiteral("*.S19"), QStringLiteral("\\CARICATORE\\"), true, false});
    // The one step with date control off and the catalogue flag on: the databases are replaced
    // without asking, even when the installed ones are newer, and their connections are closed
    // first.
    passi.push_back({T::FileSet, QStringLiteral("SENSORI"), QStringLiteral("*.MDB"), QStringLiteral("\\SENSORI\\"), false, true});
    passi.push_back({T::FileSet, QStringLiteral("SOFTWARE"), QStringLiteral("*.S19"), QStringLiteral("\\SOFTWARE\\"), true, false});
    if (liquid)
        passi.push_back({T::FileSet, QStringLiteral("SOFTWARE\\LIQUID"), QStringLiteral("*.S19"),
                         QStringLiteral("\\SOFTWARE\\LIQUID\\"), true, false});
    for (const QString &albero : {e.CartellaMappe, QStringLiteral("USER_MAPS"), QStringLiteral("START_MAPS")})
        passi.push_back({T::Albero, albero, QString(), QString(), true, false});
    passi.push_back({T::FileSet, QStringLiteral("MARK"), QStringLiteral("*.BMP"), QStringLiteral("\\MARK\\"), true, false});
    return passi;
}

EsitoAggiornamento EseguoPassi(const QString &percorsoOr, const QString &percorsoDest,
                               const AscoltoAggiornamento &ascolto)
{
    for (const PassoAggiornamento &passo : PassiAggiornamento(shell::edizione())) {
        // The folder is made whether or not the delivery holds it; a failure shows in the copy.
        if (!passo.cartellaPrima.isEmpty())
            CartellaDestinazioneAggiornamento(percorsoDest, Parti(passo.cartellaPrima), true);
        // Open connections to databases in this folder are closed before the copy replaces the
        // files under them. This happens even if the delivery holds no database.
        if (passo.catalogo) {
            const QString sensori = CartellaDestinazioneAggiornamento(percorsoDest, Parti(passo.dire), false);
            if (!sensori.isEmpty())
                catalog::ChiudoConnessioniCartella(sensori);
        }
        const bool avanti = passo.tipo == PassoAggiornamento::Tipo::Albero
                                ? Aggiorno1(passo.dire, percorsoOr, percorsoDest, ascolto)
                                : Aggiorno(passo.dire, passo.file, percorsoOr, percorsoDest, passo.controlloData, ascolto);
        if (!avanti)
            return EsitoAggiornamento::Annullato;
    }
    return EsitoAggiornamento::Fatto;
}

QString CartellaScelta(const QString &percorso)
{
    QString p = percorso.trimmed();
    // One trailing separator is removed, so "/media/usb/" becomes "/media/usb". The length test
    // keeps a lone "/" from turning into an empty path.
    if (p.size() > 1 && (p.endsWith(u'/') || p.endsWith(u'\\')))
        p.chop(1);
    return p;
}

bool StessaCartella(const QString &a, const QString &b)
{
    // An empty path is the same as nothing, not even another empty one.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    std::error_code codice;
    // Asks the file system rather than comparing text, so two different spellings or a link
    // leading to one folder count as the same.
    const bool stessa = std::filesystem::equivalent(QFile::encodeName(a.trimmed()).toStdString(),
                                                    QFile::encodeName(b.trimmed()).toStdString(), codice);
    // When the file system cannot answer, the cleaned texts decide: "/a/b/../c" equals "/a/c", but
    // links are not resolved and case matters.
    if (codice)
        return QDir::cleanPath(a.trimmed()) == QDir::cleanPath(b.trimmed());
    return stessa;
}

} // namespace files
