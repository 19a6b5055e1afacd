// Every offline editor on calibration sets taken as they are: a member with a garbled line, a
// value no word holds, cut short or missing; a write-protected set; a set opened and left;
// a map line holding a negative word. Each case ends with the set refused by the editor's
// message naming the file and the line, the disk as it was; or with the set opened and
// nothing on disk rewritten.
#include "screens/sensors/AmbienteEditoriOff.h"

#include "ConfrontoSet.h"
#include "EcuSimulata.h"
#include "screens/GuastiSalvataggio.h"
#include "catalog/Catalogo.h"
#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "files/CicloOffline.h"
#include "files/SetArchivio.h"
#include "platform/Storage.h"
#include "screens/adaptivity/Arricchimento.h"
#include "screens/adaptivity/ArricchimOff.h"
#include "screens/automapping/ModiLightOff.h"
#include "screens/changeover/CommutazioneOff.h"
#include "screens/changeover/SerbatoioOff.h"
#include "screens/installation/ImpiantoOff.h"
#include "screens/lambda/DeformazioneOff.h"
#include "screens/lambda/LambdaOff.h"
#include "screens/sensors/MAPOff.h"
#include "screens/sensors/PressBenzOff.h"
#include "screens/sensors/TPSOff.h"
#include "screens/transients/TranRilOff.h"
#include "support/PercorsoMostrato.h"
#include "files/Prove.h"

#include <QCryptographicHash>
#include <QDirIterator>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <optional>

namespace setcomesono {

using namespace screens;
using namespace provasensori;
using files::Lettura;

namespace {

enum class Membro { Immagine, Parametri, Mappe };

// An editor as the table drives it: made, with its refusal text and its reader.
struct Aperto
{
    VideataOffline *videata;
    QString rifiuto;
    std::function<void(const QString &)> leggo;
};

struct Editore
{
    const char *nome;
    std::function<Aperto()> crea;
    // The member picked in the KPW edition and the one saved.
    Membro apre, salva;
    // How the editor reads the parameter member on disk (an editor opening the image reads
    // the image instead) and the map member.
    Lettura parametri, mappe;
    // The parameter records the editor's own check wants, written over the common ones.
    std::vector<std::pair<int, double>> record = {};
};

// The installation editor: 1600 cm3 and four cylinders, injector values in range.
std::vector<std::pair<int, double>> RecordImpianto()
{
    return {{166, 1600}, {167, 4}, {242, 2500}, {245, 375}, {248, 375}, {249, 10}, {250, 125}};
}

// The changeover editor: its 21 items (records 201..212 and 214..222) and 90 % in 223.
std::vector<std::pair<int, double>> RecordCommutazione()
{
    const int parole[21] = {10, 557, 566, 52, 27, 1000, 4000, 1100, 800, 5000, 1200,
                            15, 50, 10, 25, 300, 1000, 29491, 31130, 850, 509};
    std::vector<std::pair<int, double>> r;
    for (int i = 0; i < 21; ++i)
        r.push_back({i <= 11 ? 201 + i : 202 + i, parole[i]});
    r.push_back({223, 90});
    return r;
}

// The tank editor: empty 45 and full 990 mV, levels 7, 26, 45, 63, 85 %, the resistive sensor.
std::vector<std::pair<int, double>> RecordSerbatoio()
{
    return {{367, 45}, {368, 990}, {362, 7}, {363, 26}, {364, 45}, {365, 63}, {366, 85}, {360, 0},
            {161, 0}, {163, 0x19}, {164, 0x22}};
}

// The transient editor: a classic set of software version 9 with rising thresholds and flows,
// the exit, release, throttle, changeover and cold-start records in range.
std::vector<std::pair<int, double>> RecordTransitori()
{
    std::vector<std::pair<int, double>> r = {{3, 0x5357}, {4, 0x3030}, {5, 0x3030}, {6, 0x3039}, {7, 0x5858}};
    for (int i = 0; i < 16; ++i) {
        r.push_back({417 + i, 40 + 25 * i});
        r.push_back({433 + i, 1024 + 31 * i});
        r.push_back({449 + i, -(30 + 20 * i)});
        r.push_back({465 + i, 1100 - 13 * i});
    }
    const int record[] = {195, 197, 191, 193, 196, 198, 192, 194, 190, 199, 162, 163, 164, 320, 321, 322,
                          225, 226, 227, 330, 331, 340, 343, 344, 341, 342, 345, 346};
    const int valore[] = {-20, 8, 5, 12, 30, 6, 3, 10, 1, 2601, 1, 0x11, 2, 819, 540, 600,
                          1200, 1500, 1234, 2500, 4, 922, 200, 500, -150, 6, 4200, 2600};
    for (std::size_t i = 0; i < std::size(record); ++i)
        r.push_back({record[i], valore[i]});
    return r;
}

template <class E>
Aperto Crea()
{
    auto *e = new E;
    return {e, e->TestoRifiuto(), [e](const QString &percorso) { e->Leggo(percorso); }};
}

const std::vector<Editore> &Editori()
{
    static const std::vector<Editore> editori = {
        {"ImpiantoOff", Crea<ImpiantoOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::Richiesto,
         RecordImpianto()},
        {"TPSOff", Crea<TPSOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::No},
        {"MAPOff", Crea<MAPOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::No},
        {"PressBenzOff", Crea<PressBenzOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::No},
        {"LambdaOff", Crea<LambdaOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::No},
        {"DeformazioneOff", Crea<DeformazioneOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::No},
        {"TranRilOff", Crea<TranRilOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::SeEsiste,
         RecordTransitori()},
        {"ArricchimOff", Crea<ArricchimOff>, Membro::Mappe, Membro::Mappe, Lettura::SeEsiste, Lettura::Richiesto},
        {"ModiLightOff", Crea<ModiLightOff>, Membro::Parametri, Membro::Parametri, Lettura::Richiesto, Lettura::Richiesto},
        {"CommutazioneOff", Crea<CommutazioneOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::No,
         RecordCommutazione()},
        {"SerbatoioOff", Crea<SerbatoioOff>, Membro::Immagine, Membro::Immagine, Lettura::No, Lettura::No,
         RecordSerbatoio()},
    };
    return editori;
}

// The editors that write the map member of a set.
bool ScriveLeMappe(const Editore &e)
{
    const std::string nome = e.nome;
    return nome == "ImpiantoOff" || nome == "ArricchimOff" || nome == "ModiLightOff";
}

// A line of the map file every reader passes by: enrichment cell (0, 0).
constexpr int RigaArricchimento = 337;
// A parameter record no editor reads or writes.
constexpr int RecordLibero = 3000;
constexpr int RigaBenzina = 81;

enum class Danno {
    ParametroGuasto,        // "xx12ab" in a parameter record
    RigaMappaGuasta,        // "xx12ab" in a map line
    ParametroFuoriParola,   // 999999 in a parameter record
    RigaFuoriParola,        // 999999 in a map line
    MappaCifraCambiata,     // one digit of a petrol cell changed, line 1 left as it was
    ParametriCorti,         // the parameter member 3200 bytes long
    MappeCorte,             // the map member 3200 bytes long
    ImmagineCorta,          // an image of 400 records
    ParametriMancanti,
    MappeMancanti,
    ImmagineMancante,
};

struct CasoDanno
{
    const char *nome;
    Danno danno;
    Membro membro;
    const char *atteso;     // in the message after the file's name
};

const CasoDanno CasiDanno[] = {
    {"garbled parameter line", Danno::ParametroGuasto, Membro::Parametri, "line 163"},
    {"garbled map line", Danno::RigaMappaGuasta, Membro::Mappe, "line 337"},
    {"parameter out of its word", Danno::ParametroFuoriParola, Membro::Parametri, "line 163"},
    {"map line out of its word", Danno::RigaFuoriParola, Membro::Mappe, "line 81"},
    {"map digit changed", Danno::MappaCifraCambiata, Membro::Mappe, "its checksum (line 1) does not match its records"},
    {"parameter member cut to 3200 bytes", Danno::ParametriCorti, Membro::Parametri, "400 records"},
    {"map member cut to 3200 bytes", Danno::MappeCorte, Membro::Mappe, "400 records"},
    // Its data end at 0xE0000 + 800 - 1: the image is checked whole before anything is read.
    {"image of 400 records", Danno::ImmagineCorta, Membro::Immagine, "its data end at 0xE031F"},
    {"parameter member missing", Danno::ParametriMancanti, Membro::Parametri, "does not exist"},
    {"map member missing", Danno::MappeMancanti, Membro::Mappe, "does not exist"},
    {"image missing", Danno::ImmagineMancante, Membro::Immagine, "does not exist"},
};

enum class Esito { Aperto, Rifiutato, NessunSet };

struct Caso
{
    const Editore *editore;
    const CasoDanno *danno;
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.editore->nome << ": " << c.danno->nome;
}

std::string NomeTest(const Caso &c)
{
    std::string n = std::string(c.editore->nome) + "_" + c.danno->nome;
    for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

std::vector<Caso> Casi()
{
    std::vector<Caso> casi;
    for (const Editore &e : Editori())
        for (const CasoDanno &d : CasiDanno)
            casi.push_back({&e, &d});
    return casi;
}

// What the editor does with the damage: the member it picked missing leaves no set; a member
// it reads damaged (or missing, when it must be there) is refused; anything else opens.
Esito Atteso(const Editore &e, const CasoDanno &d)
{
    const bool mancante = d.danno == Danno::ParametriMancanti || d.danno == Danno::MappeMancanti
                          || d.danno == Danno::ImmagineMancante;
    if (d.membro == e.apre)
        return mancante ? Esito::NessunSet : Esito::Rifiutato;
    const Lettura lettura = d.membro == Membro::Parametri ? e.parametri
                            : d.membro == Membro::Mappe   ? e.mappe
                                                          : Lettura::No;
    if (lettura == Lettura::No || (mancante && lettura == Lettura::SeEsiste))
        return Esito::Aperto;
    return Esito::Rifiutato;
}

QString Impronta(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex())
                                       : QStringLiteral("unreadable");
}

// The files under a folder (relative path -> sha256): new, changed and missing files show.
std::map<QString, QString> Fotografia(const QString &radice)
{
    std::map<QString, QString> foto;
    QDirIterator it(radice, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        foto[QDir(radice).relativeFilePath(f)] = Impronta(f);
    }
    return foto;
}

class SetComeSono : public AmbienteEditoriOff
{
protected:
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        shell::edizione().DatabaseSensori = QStringLiteral("SENSORI_PROVA.MDB");
        catalog::AzzeroStatoCatalogo();
        QString errore;
        ASSERT_TRUE(catalog::CreoCatalogoFornito(catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori),
                                                 provaimpianto::RigheCatalogo(), &errore, catalog::PasswordImpostazioni(QString::fromLatin1(catalog::ChiavePassword))))
            << errore.toStdString();
        CreoSet(set);
        files::prove::ImpostoSceltaFile([this](bool salva, const QString &) {
            ++dialoghi;
            if (!salva)
                return apro;
            return nomiSalva.isEmpty() ? salvaCome : nomiSalva.takeFirst();
        });
    }
    void TearDown() override
    {
        platform::setWriteRefusal({});
        statoArricchim().reset();
        catalog::ChiudoDBSensori();
        catalog::AzzeroStatoCatalogo();
        AmbienteEditoriOff::TearDown();
    }

    // A set every editor reads: the working parameter file with the records the editors'
    // checks want, its image, a map file of rising breakpoints and maps within their limits.
    // An editor given, its own records go over the common ones.
    void CreoSet(const files::FileTaratura &s, const Editore *editore = nullptr)
    {
        CreoSetDa(s, {{162, 1}, {163, 0x11}, {RecordLibero, 7}});
        if (editore && !editore->record.empty()) {
            for (auto [n, v] : editore->record)
                ScrivoRecord(s.Parametri(), n, v);
            ASSERT_EQ(ecu::images::ConvertoImmagineInS19(s.Parametri(), files::Base(s.Immagine())), 0);
        }
        QByteArray mappe;
        for (int n = 1; n <= ecu::FileMappe::NumeroRighe; ++n) {
            int v = 0;
            // Engine speed 800..5600 rpm, MAP 300..1900 mbar, throttle 700..3740.
            if (n >= 30 && n <= 46)
                v = 800 + 300 * (n - 30);
            else if (n >= 47 && n <= 63)
                v = 300 + 100 * (n - 47);
            else if (n >= 64 && n <= 80)
                v = 700 + 190 * (n - 64);
            else if (n >= 81 && n < 337)
                v = 400 + (n - 81);
            else if (n >= 337 && n < 593)
                v = 1024 + (n - 337) % 64;
            else if (n >= 593)
                v = 4;
            mappe += ecu::FormaStandard(v) + "\r\n";
        }
        QFile f(s.Mappe());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mappe);
        f.close();
        ecu::AggiornoChecksumMappa(s.Mappe());
    }
    static QString PercorsoMembro(const files::FileTaratura &s, Membro m)
    {
        return m == Membro::Immagine ? s.Immagine() : m == Membro::Parametri ? s.MembroParametri() : s.Mappe();
    }
    static void Riga(const QString &file, int n, const QByteArray &testo) { ecu::FileRecord(file).Scrivo(n, testo); }
    static void Taglio(const QString &file, qint64 lunghezza)
    {
        QFile f(file);
        ASSERT_TRUE(f.resize(lunghezza));
    }
    void Guasto(const files::FileTaratura &s, Danno d)
    {
        switch (d) {
        case Danno::ParametroGuasto:
            Riga(s.MembroParametri(), 163, "xx12ab");
            break;
        case Danno::RigaMappaGuasta:
            Riga(s.Mappe(), RigaArricchimento, "xx12ab");
            break;
        case Danno::ParametroFuoriParola:
            Riga(s.MembroParametri(), 163, "999999");
            break;
        case Danno::RigaFuoriParola:
            Riga(s.Mappe(), RigaBenzina, "999999");
            break;
        case Danno::MappaCifraCambiata:
            Riga(s.Mappe(), RigaBenzina + 5, "000415");   // 405 in the set
            break;
        case Danno::ParametriCorti:
            Taglio(s.MembroParametri(), 3200);
            break;
        case Danno::MappeCorte:
            Taglio(s.Mappe(), 3200);
            break;
        case Danno::ImmagineCorta: {
            const QString corto = cartella.file(QStringLiteral("CORTO.M93"));
            QFile::remove(corto);
            ASSERT_TRUE(QFile::copy(s.MembroParametri(), corto));
            Taglio(corto, 400 * ecu::LunghezzaRecord);
            ASSERT_EQ(ecu::images::ConvertoImmagineInS19(corto, files::Base(s.Immagine())), 0);
            break;
        }
        case Danno::ParametriMancanti:
            ASSERT_TRUE(QFile::remove(s.MembroParametri()));
            break;
        case Danno::MappeMancanti:
            ASSERT_TRUE(QFile::remove(s.Mappe()));
            break;
        case Danno::ImmagineMancante:
            ASSERT_TRUE(QFile::remove(s.Immagine()));
            break;
        }
    }
    // The path the editor is given for a set.
    QString Scelta(const Editore &e, const files::FileTaratura &s) const
    {
        const Membro m = e.apre == Membro::Parametri && !shell::edizione().EdizioneKPW ? Membro::Immagine : e.apre;
        return PercorsoMembro(s, m);
    }
    static QString SalvaCome(const Editore &e, const files::FileTaratura &s) { return PercorsoMembro(s, e.salva); }
    QString Archivio() const { return cartella.file(QStringLiteral("USER_MAPS")); }
    QString CopieDiLavoro() const { return cartella.file(QStringLiteral("TEMP/OFFLINE")); }
    Aperto Apro(const Editore &e)
    {
        Aperto a = e.crea();
        aperti.push_back(a.videata);
        a.videata->TastoFileClick();
        return a;
    }
    // The set picked as the editor's file, its messages counted from here.
    Aperto AproSet(const Editore &e, const files::FileTaratura &s)
    {
        apro = Scelta(e, s);
        messaggi.clear();
        return Apro(e);
    }
    // A fresh set with the editor's records, open in the editor to be saved.
    Aperto AproPerSalvare(const Editore &e)
    {
        CreoSet(set, &e);
        return AproSet(e, set);
    }
    // The refusal shown: the editor's text, then the file and what is wrong with it.
    static bool Rifiuto(const QStringList &messaggi, const Aperto &a)
    {
        for (const QString &m : messaggi)
            if (m.startsWith(a.rifiuto + u'\n'))
                return true;
        return false;
    }

    // The names the save dialog answers in turn (salvaCome when none is left).
    QStringList nomiSalva;
};

class DannoPerEditore : public SetComeSono, public ::testing::WithParamInterface<Caso>
{
};

} // namespace

// A damaged member the editor reads is refused with its message naming the file and the
// line; anything it does not read lets the set open. Either way nothing on disk changes.
TEST_P(DannoPerEditore, RefusedNamingFileAndLine_OrOpened_NothingRewritten)
{
    const Editore &e = *GetParam().editore;
    const CasoDanno &d = *GetParam().danno;
    Guasto(set, d.danno);
    const auto prima = Fotografia(Archivio());
    apro = Scelta(e, set);
    messaggi.clear();
    const Aperto a = Apro(e);
    switch (Atteso(e, d)) {
    case Esito::Rifiutato: {
        ASSERT_EQ(messaggi.size(), 1) << messaggi.join(u'|').toStdString();
        EXPECT_TRUE(Rifiuto(messaggi, a)) << messaggi[0].toStdString();
        const QString nome = QFileInfo(PercorsoMembro(set, d.membro)).fileName();
        EXPECT_TRUE(messaggi[0].contains(nome)) << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains(QString::fromLatin1(d.atteso))) << messaggi[0].toStdString();
        EXPECT_TRUE(files::fileOffline().isEmpty());
        EXPECT_FALSE(a.videata->TastoSalva.Enabled());
        break;
    }
    case Esito::NessunSet:
        EXPECT_FALSE(Rifiuto(messaggi, a)) << messaggi.join(u'|').toStdString();
        EXPECT_TRUE(files::fileOffline().isEmpty());
        EXPECT_FALSE(a.videata->TastoSalva.Enabled());
        break;
    case Esito::Aperto:
        EXPECT_FALSE(Rifiuto(messaggi, a)) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(files::fileOffline(), apro);
        break;
    }
    EXPECT_EQ(Fotografia(Archivio()), prima);
    EXPECT_TRUE(a.videata->EsciClick());
    EXPECT_EQ(Fotografia(Archivio()), prima);
    EXPECT_TRUE(Fotografia(CopieDiLavoro()).empty());
}

INSTANTIATE_TEST_SUITE_P(Editori, DannoPerEditore, ::testing::ValuesIn(Casi()),
                         [](const ::testing::TestParamInfo<Caso> &info) { return NomeTest(info.param); });

// A set the editor's own reader cannot read once the cycle's checks have passed (its members
// gone in between) is told with the editor's text, then the file and why, on every editor.
TEST_F(SetComeSono, ReaderFailure_ToldNamingTheFileAndTheReason)
{
    for (const Editore &e : Editori()) {
        SCOPED_TRACE(e.nome);
        CreoSet(set, &e);
        const Aperto a = AproSet(e, set);
        ASSERT_EQ(files::fileOffline(), apro);
        const QString scelto = apro;
        QDir(CopieDiLavoro()).removeRecursively();
        for (const QString &membro : {set.MembroParametri(), set.Mappe()})
            QFile::remove(membro);
        messaggi.clear();
        a.leggo(scelto);
        ASSERT_FALSE(messaggi.isEmpty());
        const QString &detto = messaggi.last();
        const QString mancante = Testo("SEGNALAZIONI", "FILE_MANCANTE");
        const bool nominato = detto.contains(mancante.arg(testsupport::PercorsoMostrato(set.MembroParametri())))
                              || detto.contains(mancante.arg(testsupport::PercorsoMostrato(set.Mappe())));
        EXPECT_TRUE(nominato) << detto.toStdString();
        EXPECT_TRUE(detto.contains(u'\n')) << "the editor's text first: " << detto.toStdString();
        EXPECT_FALSE(a.videata->SetValido());
        QDir(cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU"))).removeRecursively();
        QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU")));
    }
}

// A set opened and left, or left for another set, is byte for byte as it was in every
// edition; what the open made lies outside the set and goes with it.
TEST_F(SetComeSono, UnchangedOpen_ByteIdenticalInEveryEdition_TheWorkingCopyGoes)
{
    const files::FileTaratura altro = Set(QStringLiteral("ALTRO"));
    for (const char *edizione : {"93 KPW", "93"}) {
        Edizione(QString::fromLatin1(edizione));
        shell::edizione().DatabaseSensori = QStringLiteral("SENSORI_PROVA.MDB");
        CreoSet(set);
        CreoSet(altro);
        for (const Editore &e : Editori()) {
            SCOPED_TRACE(std::string(edizione) + " " + e.nome);
            const auto prima = Fotografia(Archivio());
            apro = Scelta(e, set);
            messaggi.clear();
            const Aperto a = Apro(e);
            EXPECT_EQ(files::fileOffline(), apro);
            EXPECT_FALSE(Rifiuto(messaggi, a)) << messaggi.join(u'|').toStdString();
            apro = Scelta(e, altro);
            a.videata->TastoFileClick();
            EXPECT_EQ(files::fileOffline(), apro);
            EXPECT_EQ(Fotografia(Archivio()), prima);
            EXPECT_TRUE(a.videata->EsciClick());
            EXPECT_EQ(Fotografia(Archivio()), prima);
            EXPECT_TRUE(Fotografia(CopieDiLavoro()).empty());
            statoArricchim().reset();
        }
    }
}

// A refused set leaves the editor on the set it showed, under that set's name: its working
// copy stays, and SALVA still saves it.
TEST_F(SetComeSono, RefusedAfterAnotherSet_TheEditorStaysOnThePreviousSetUnderItsName)
{
    const files::FileTaratura danneggiato = Set(QStringLiteral("DANNO"));
    for (const Editore &e : Editori()) {
        SCOPED_TRACE(e.nome);
        CreoSet(danneggiato, &e);
        CreoSet(set, &e);
        // A damage the editor reads: its map line, its parameter line, or else a short image.
        Guasto(danneggiato, e.mappe == Lettura::Richiesto ? Danno::RigaMappaGuasta
                            : e.apre == Membro::Parametri ? Danno::ParametroGuasto
                                                          : Danno::ImmagineCorta);
        apro = Scelta(e, set);
        messaggi.clear();
        const Aperto a = Apro(e);
        ASSERT_EQ(files::fileOffline(), apro) << messaggi.join(u'|').toStdString();
        const QString mostrato = a.videata->PercorsoMostrato();
        const auto copie = Fotografia(CopieDiLavoro());
        const auto prima = Fotografia(Archivio());

        apro = Scelta(e, danneggiato);
        EXPECT_EQ(a.videata->TastoFileClick(), files::CicloOffline::EsitoFile::Rifiutato);
        EXPECT_TRUE(Rifiuto(messaggi, a)) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(files::fileOffline(), Scelta(e, set));
        EXPECT_EQ(a.videata->PercorsoMostrato(), mostrato);
        EXPECT_EQ(Fotografia(CopieDiLavoro()), copie);
        EXPECT_EQ(Fotografia(Archivio()), prima);

        const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
        salvaCome = SalvaCome(e, nuovo);
        EXPECT_TRUE(a.videata->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
        EXPECT_TRUE(QFileInfo::exists(nuovo.Immagine()));
        EXPECT_EQ(files::fileOffline(), salvaCome);
        EXPECT_TRUE(a.videata->EsciClick());
        for (const QString &f : {nuovo.Immagine(), nuovo.MembroParametri(), nuovo.Mappe()})
            QFile::remove(f);
        statoArricchim().reset();
    }
}

// A write-protected set opens for viewing and editing; SALVA tells why it cannot write there
// and offers another name, and the set stays as it was. The medium's refusal is the platform
// layer's (a test stands for the read-only medium); a save into a path whose folder is a file
// is refused by the system itself, root or not.
TEST_F(SetComeSono, WriteProtectedSet_OpensAndSavesUnderAnotherName_TheSetUntouched)
{
    const QString protetta = QFileInfo(set.Immagine()).absolutePath();
    platform::setWriteRefusal([protetta](const QString &percorso) -> std::optional<platform::WriteRefusal> {
        if (percorso == protetta || percorso.startsWith(protetta + u'/'))
            return platform::WriteRefusal{EROFS, QStringLiteral("Read-only file system")};
        return std::nullopt;
    });
    const QString fileCartella = cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/FILE"));
    cartella.write(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/FILE"), "a file, not a folder");
    for (const Editore &e : Editori()) {
        SCOPED_TRACE(e.nome);
        CreoSet(set, &e);
        const auto prima = Fotografia(protetta);
        apro = Scelta(e, set);
        messaggi.clear();
        const Aperto a = Apro(e);
        ASSERT_EQ(files::fileOffline(), apro) << messaggi.join(u'|').toStdString();
        EXPECT_TRUE(a.videata->TastoSalva.Enabled());

        // The same name, then a folder that is a file: both refused with the system's reason.
        const files::FileTaratura altrove{fileCartella + QStringLiteral("/ALTROVE.F93")};
        nomiSalva = {SalvaCome(e, set), SalvaCome(e, altrove)};
        risposte = {shell::Risposta::Si, shell::Risposta::No};
        messaggi.clear();
        dialoghi = 0;
        EXPECT_FALSE(a.videata->TastoSalvaClick());
        EXPECT_EQ(dialoghi, 2);
        ASSERT_EQ(messaggi.size(), 2) << messaggi.join(u'|').toStdString();
        EXPECT_TRUE(messaggi[0].contains(QStringLiteral("Read-only file system"))) << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains(QDir::toNativeSeparators(protetta))) << messaggi[0].toStdString();
        // The folder cannot be made where a file lies: the system's reason for it, the place named.
        EXPECT_TRUE(messaggi[1].contains(QStringLiteral("(File exists)"))) << messaggi[1].toStdString();
        EXPECT_TRUE(messaggi[1].contains(QDir::toNativeSeparators(fileCartella))) << messaggi[1].toStdString();
        EXPECT_EQ(files::fileOffline(), apro);
        EXPECT_EQ(Fotografia(protetta), prima);

        // Yes, and another name that can be written: saved there.
        const files::FileTaratura nuovo{cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/NUOVO/NUOVO.F93"))};
        nomiSalva = {SalvaCome(e, set), SalvaCome(e, nuovo)};
        risposte = {shell::Risposta::Si};
        messaggi.clear();
        EXPECT_TRUE(a.videata->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(files::fileOffline(), SalvaCome(e, nuovo));
        for (const QString &f : {nuovo.Immagine(), nuovo.MembroParametri(), nuovo.Mappe()})
            EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_EQ(Fotografia(protetta), prima);
        EXPECT_TRUE(a.videata->EsciClick());
        QDir(QFileInfo(nuovo.Immagine()).absolutePath()).removeRecursively();
        statoArricchim().reset();
    }
}

// A negative word ("0000-1", the form the map-row read writes; "-00001" in a parameter
// record) is the word + 65536 to every reader: an unchanged SALVA keeps the word and the map
// checksum.
TEST_F(SetComeSono, NegativeWord_KeptByAnUnchangedSave)
{
    for (const Editore &e : Editori()) {
        SCOPED_TRACE(e.nome);
        CreoSet(set, &e);
        Riga(set.MembroParametri(), RecordLibero, "-00001");
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(set.MembroParametri(), files::Base(set.Immagine())), 0);
        Riga(set.Mappe(), RigaBenzina, "0000-1");
        ecu::AggiornoChecksumMappa(set.Mappe());
        const QByteArray checksum = LeggoRecord(set.Mappe(), ecu::FileMappe::RigaChecksum);
        const Aperto a = AproSet(e, set);
        ASSERT_EQ(files::fileOffline(), apro) << messaggi.join(u'|').toStdString();
        salvaCome = SalvaCome(e, set);
        ASSERT_TRUE(a.videata->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(ecu::ParolaDelTesto(LeggoRecord(set.MembroParametri(), RecordLibero)), 0xFFFF);
        EXPECT_EQ(ecu::ParolaDelTesto(LeggoRecord(set.Mappe(), RigaBenzina)), 0xFFFF);
        EXPECT_EQ(LeggoRecord(set.Mappe(), ecu::FileMappe::RigaChecksum), checksum);
        EXPECT_EQ(RecordImmagine(set, RecordLibero), QByteArray("-00001"));
        EXPECT_TRUE(a.videata->EsciClick());
        statoArricchim().reset();
    }
}

// The simulated ECU holding a set: the image's words from 0xE0000, the map member's records
// 1 to 80 in the map area and the rest as the three maps.
void CaricoEcu(ecusim::EcuSimulata &ecu, const files::FileTaratura &s)
{
    const std::optional<std::vector<std::uint16_t>> parole = ecu::images::ParoleImmagine(s.Immagine());
    const std::optional<std::vector<std::uint16_t>> mappe = ecusim::LeggoRecordMappa(s.Mappe());
    ASSERT_TRUE(parole && mappe);
    ecusim::MemoriaEcu &m = ecu.memoria();
    for (std::size_t i = 0; i < parole->size(); ++i)
        m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(int(i) + 1), (*parole)[i]);
    for (int n = 1; n <= 80; ++n)
        m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoMappa(n), (*mappe)[std::size_t(n - 1)]);
    for (std::size_t k = 0; k < 3 * 256; ++k)
        m.mappe[k / 256][k / 16 % 16][k % 16] = (*mappe)[80 + k];
}

// A set as the ECU holds it, the ECU code 0x9310 in its first word (above 0x7FFF): opened and
// saved unchanged in every editor (the KPW edition saves offline), in place and under another
// name, the ECU still holds the saved set word for word ("set equal" to the simulator): no
// word is lost on the way through the editor's parameter file, the code at 0xE0000 included.
TEST_F(SetComeSono, OpenAndSave_TheSetStaysTheOneTheEcuHolds)
{
    for (const Editore &e : Editori()) {
        SCOPED_TRACE(e.nome);
        CreoSet(set, &e);
        ScrivoRecord(set.Parametri(), 1, ecu::ParolaInValore(0x9310, true));
        ScrivoRecord(set.Parametri(), 2, 0x1234);
        // The pressure sensors' physical points as a calibrated ECU holds them (an editor shows
        // its default in place of 0).
        for (auto [n, v] : {std::pair{408, 300}, {409, 350}, {410, 800}, {411, 1000}, {412, 300}, {413, 3000},
                            {414, 800}, {415, 4500}})
            ScrivoRecord(set.Parametri(), n, v);
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(set.Parametri(), files::Base(set.Immagine())), 0);
        ecusim::EcuSimulata ecu;
        CaricoEcu(ecu, set);
        ASSERT_EQ(ecusim::ConfrontoSet(ecu, set.Immagine(), set.Mappe()).toStdString(), "");

        const Aperto a = AproSet(e, set);
        ASSERT_EQ(files::fileOffline(), apro) << messaggi.join(u'|').toStdString();
        salvaCome = SalvaCome(e, set);
        ASSERT_TRUE(a.videata->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(ecusim::ConfrontoSet(ecu, set.Immagine(), set.Mappe()).toStdString(), "") << "saved in place";
        const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
        salvaCome = SalvaCome(e, nuovo);
        ASSERT_TRUE(a.videata->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(ecusim::ConfrontoSet(ecu, nuovo.Immagine(), nuovo.Mappe()).toStdString(), "") << "saved as another set";
        EXPECT_TRUE(a.videata->EsciClick());
        for (const QString &f : {nuovo.Immagine(), nuovo.MembroParametri(), nuovo.Mappe()})
            QFile::remove(f);
        statoArricchim().reset();
    }
}

// An enrichment word outside -50..+50 % (a set read from an ECU with one erased word) is no
// refusal: the self-adaptivity editor opens the set, names the cell in a notice, and the
// others open it as any set.
TEST_F(SetComeSono, EnrichmentWordOutsideItsLimits_OpenedByEveryEditor_NamedBySelfAdaptivity)
{
    for (const Editore &e : Editori()) {
        SCOPED_TRACE(e.nome);
        CreoSet(set, &e);
        Riga(set.Mappe(), RigaArricchimento + 17, "0000-1");   // 0xFFFF: 6299.9 %
        ecu::AggiornoChecksumMappa(set.Mappe());
        const auto prima = Fotografia(Archivio());
        const Aperto a = AproSet(e, set);
        EXPECT_EQ(files::fileOffline(), apro);
        EXPECT_FALSE(Rifiuto(messaggi, a)) << messaggi.join(u'|').toStdString();
        if (std::string(e.nome) == "ArricchimOff") {
            ASSERT_EQ(messaggi.size(), 1);
            EXPECT_TRUE(messaggi[0].contains(QFileInfo(set.Mappe()).fileName())) << messaggi[0].toStdString();
            EXPECT_TRUE(messaggi[0].contains(QStringLiteral("row 2, column 2 (line 354"))) << messaggi[0].toStdString();
        }
        EXPECT_TRUE(a.videata->EsciClick());
        EXPECT_EQ(Fotografia(Archivio()), prima);
        statoArricchim().reset();
    }
}

// Every form the tool's writers write into a map member, in a set opened and saved unedited by
// every editor, in place and under another name: every map record stands as it stood, byte
// for byte, the erased enrichment word and the enable word's other bits included.
TEST_F(SetComeSono, UnchangedSave_EveryMapRecordAsItStood_InEveryFormItsWritersWrite)
{
    for (const Editore &e : Editori()) {
        SCOPED_TRACE(e.nome);
        CreoSet(set, &e);
        Riga(set.Mappe(), RigaBenzina, "0000-1");               // the map-row form of a negative word
        Riga(set.Mappe(), RigaBenzina + 1, "065535");           // a word above 32767 unsigned
        Riga(set.Mappe(), RigaBenzina + 2, "-00002");           // the standard negative form
        Riga(set.Mappe(), RigaArricchimento + 3, "0000-1");     // an erased enrichment word
        Riga(set.Mappe(), 600, "0000-1");                       // a state code no colour has
        // Bits 2, 4 and 5: both flags off for every reader, the other bits kept by every editor
        // but the self-adaptivity one, whose save writes the flags alone (0).
        const bool arricchim = std::string(e.nome) == "ArricchimOff";
        Riga(set.Mappe(), ecu::FileMappe::RigaAbilitazione, arricchim ? "000000" : "000052");
        ecu::AggiornoChecksumMappa(set.Mappe());
        auto contenuto = [](const QString &percorso) {
            QFile file(percorso);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray mappe = contenuto(set.Mappe());
        if (arricchim) {
            Riga(set.Mappe(), ecu::FileMappe::RigaAbilitazione, "000052");
            ecu::AggiornoChecksumMappa(set.Mappe());
        }
        const Aperto a = AproSet(e, set);
        ASSERT_EQ(files::fileOffline(), apro) << messaggi.join(u'|').toStdString();
        salvaCome = SalvaCome(e, set);
        ASSERT_TRUE(a.videata->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(contenuto(set.Mappe()), mappe) << "saved in place";
        const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
        salvaCome = SalvaCome(e, nuovo);
        ASSERT_TRUE(a.videata->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(contenuto(nuovo.Mappe()), mappe) << "saved as another set";
        EXPECT_TRUE(a.videata->EsciClick());
        for (const QString &file : {nuovo.Immagine(), nuovo.MembroParametri(), nuovo.Mappe()})
            QFile::remove(file);
        statoArricchim().reset();
    }
}

// A map member damaged on disk after the set was opened (a digit changed): the save of every
// editor that writes the map refuses it with the file and the reason, and no line 1 is
// rewritten over it, in place or under another name.
TEST_F(SetComeSono, MapDamagedAfterTheOpen_TheSaveRefusesIt_NoFreshChecksumOverIt)
{
    for (const Editore &e : Editori()) {
        if (!ScriveLeMappe(e))
            continue;
        SCOPED_TRACE(e.nome);
        const Aperto a = AproPerSalvare(e);
        ASSERT_EQ(files::fileOffline(), apro) << messaggi.join(u'|').toStdString();
        Guasto(set, Danno::MappaCifraCambiata);
        const auto prima = Fotografia(Archivio());
        for (const QString &dove_ : {QStringLiteral("SET"), QStringLiteral("NUOVO")}) {
            SCOPED_TRACE(dove_.toStdString());
            const bool sulPosto = dove_ == u"SET";
            const files::FileTaratura dove = sulPosto ? set : Set(dove_);
            salvaCome = SalvaCome(e, dove);
            messaggi.clear();
            EXPECT_FALSE(a.videata->TastoSalvaClick());
            ASSERT_FALSE(messaggi.isEmpty());
            const QString &m = messaggi.last();
            EXPECT_TRUE(m.contains(QFileInfo(dove.Mappe()).fileName() + QStringLiteral(" is not a whole map file")))
                << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("its checksum (line 1) does not match its records"))) << m.toStdString();
            EXPECT_TRUE(files::ControlloMappe(set.Mappe()).has_value()) << "the damage still shows";
            if (sulPosto) {
                EXPECT_EQ(Fotografia(Archivio()), prima);
            } else if (QFileInfo::exists(dove.Mappe())) {
                EXPECT_TRUE(files::ControlloMappe(dove.Mappe()).has_value()) << "the copy is no sound set either";
            }
            for (const QString &file : {dove.Immagine(), dove.MembroParametri(), dove.Mappe()})
                if (!sulPosto)
                    QFile::remove(file);
        }
        risposte = {shell::Risposta::No};
        EXPECT_TRUE(a.videata->EsciClick());
        statoArricchim().reset();
    }
}

// The disk refuses the map member its place when the set is saved in place (a full medium
// at the last step): every editor that writes the map refuses the save with its message, the
// file named under the name chosen with the disk's reason, and the set stays byte for byte as
// it was.
TEST_F(SetComeSono, MapMemberThatCannotBeWritten_TheSaveRefusedNamingItAndTheReason_TheSetAsItWas)
{
    const QString pieno = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const Editore &e : Editori()) {
        if (!ScriveLeMappe(e))
            continue;
        SCOPED_TRACE(e.nome);
        const Aperto a = AproPerSalvare(e);
        ASSERT_EQ(files::fileOffline(), apro) << messaggi.join(u'|').toStdString();
        const QString mappe = QFileInfo(set.Mappe()).absoluteFilePath();
        files::prove::ImpostoGuastoSet([&mappe, &pieno](const QString &, const QString &verso) -> std::optional<QString> {
            return QFileInfo(verso).absoluteFilePath() == mappe ? std::optional<QString>(pieno) : std::nullopt;
        });
        const auto prima = Fotografia(Archivio());
        salvaCome = SalvaCome(e, set);
        messaggi.clear();
        EXPECT_FALSE(a.videata->TastoSalvaClick());
        files::prove::ImpostoGuastoSet({});
        ASSERT_FALSE(messaggi.isEmpty());
        const QString &m = messaggi.last();
        EXPECT_TRUE(m.contains(provasalvataggio::Motivo(provasalvataggio::Guasto::CartellaBloccata, set.Mappe()) + pieno))
            << m.toStdString();
        EXPECT_EQ(Fotografia(Archivio()), prima);
        risposte = {shell::Risposta::No};
        EXPECT_TRUE(a.videata->EsciClick());
        statoArricchim().reset();
    }
}

} // namespace setcomesono
