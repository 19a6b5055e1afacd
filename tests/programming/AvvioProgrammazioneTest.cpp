// The checks of the programming screen's start, without a display: one refusal per check in
// the order a to r and the pre-run file checks (its message in upper case with the markers
// replaced, the control the focus goes to, the values it empties), the version comparison,
// the map copy's length, and what a passed start hands over to the run.
#include "AmbienteTaratura.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/StatoFile.h"
#include "kline/StatoLink.h"
#include "platform/Paths.h"
#include "programming/AvvioProgrammazione.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace programming;
using namespace provataratura;

namespace {

// A map file's lines with its checksum record made again over the records as they are now
// (line 0 is the comment line; "0000-1" is -1).
QStringList ChecksumRifatto(QStringList m)
{
    std::vector<std::int32_t> r;
    for (qsizetype i = 1; i < m.size(); ++i)
        r.push_back(std::int32_t(ecu::LeggoValore(m[i].toLatin1()).value_or(0)));
    m[1] = QStringLiteral("%1").arg(ecu::images::ChecksumMappa(r), 6, 10, QLatin1Char('0'));
    return m;
}

constexpr auto Utente = "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1";
constexpr auto Edizione = "DVN_MAPS\\LPG\\FIAT\\PANDA\\ECU2";
constexpr auto SoftwareEcu = "V93AA025001";

struct Caso
{
    const char *nome;
    const char *edizione;
    std::function<void(SceltaAvvio &, const testsupport::TempFolder &)> cambio;
    const char *chiave;
    FuocoAvvio fuoco;
    bool avanzate = false;
    // A damaged file ("FILE_NON_INVIATO"): the file named (relative to the program folder) and
    // the reason.
    const char *file = nullptr;
    ecu::images::EsitoControllo danno = {};
    // A software refused for the calibration or the maps: what they are made for, and the
    // software the ECU would run; both named in the text.
    const char *fattoPer = nullptr;
    const char *perSoftware = nullptr;
    // A file missing or a map that cannot go: after the key's text, the file (relative to the
    // program folder) and why, in [SEGNALAZIONI] chiaveMotivo (its line and text for a map).
    const char *nominato = nullptr;
    const char *chiaveMotivo = nullptr;
    int rigaMotivo = 0;
    const char *testoMotivo = nullptr;
};

// The file and the reason a refusal names after its key's text.
QString Perche(const Caso &c)
{
    const QString testo = shell::TestoSegnalazioni(c.chiaveMotivo)
                              .arg(testsupport::PercorsoMostrato(shell::PercorsoProgramma(QString::fromLatin1(c.nominato))));
    return c.testoMotivo ? testo.arg(c.rigaMotivo).arg(QLatin1String(c.testoMotivo)) : testo;
}

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// The archive of the checks: a user set SET (.F93 for V93AA024001, its .A93), an edition set
// ED whose map checksum is the image's word at 0xE0010, and the software SW25 the ECU may run.
class Archivio
{
public:
    explicit Archivio(const char *edizione) : ambiente(QString::fromLatin1(edizione))
    {
        provataratura::CopioTesti(ambiente.cartella);
        files::stato().reset();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        IdentificoEcu();
        kline::StatoLink &s = kline::stato();
        s.IdentificazioneECU.SoftwareCentralina = QString::fromLatin1(SoftwareEcu);
        s.CentralinaModificabile = true;
        s.CodaMessaggi.Fermo();
        const QString u = QString::fromLatin1(Utente) + u'\\';
        Scrivo(ambiente.cartella, u + "SET.F93", ImmagineParametri("V93AA024001"));
        Scrivo(ambiente.cartella, u + "SET.A93", FileMappa("V93AA024001", 0));
        const QString e = QString::fromLatin1(Edizione) + u'\\';
        Scrivo(ambiente.cartella, e + "ED.F93", ImmagineParametri("V93AA024001", "\x12\x34\x56\x78"));
        // The word at 0xE0010 of the image is 0x4041: the edition map's checksum.
        Scrivo(ambiente.cartella, e + "ED.A93", FileMappa("V93AA024001", 1, 0x4041));
        Scrivo(ambiente.cartella, "SOFTWARE\\SW25.S19", supporto::SoftwareIntero(QString::fromLatin1(SoftwareEcu), supporto::Sequenza(100, 0x20)));
    }
    ~Archivio()
    {
        files::stato().reset();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
    }

    static SceltaAvvio Completa()
    {
        SceltaAvvio s;
        s.parametri = s.mappe = s.software = true;
        s.NomeOVQ = QStringLiteral("SET.F93");
        s.NomeMappature = QStringLiteral("SET.A93");
        s.NomeOVQSw = QStringLiteral("SW25.S19");
        s.CartellaScelta = QString::fromLatin1(Utente);
        s.RadiceScelta = QStringLiteral("USER_MAPS");
        return s;
    }
    QString File(const QString &percorso) const { return shell::PercorsoProgramma(percorso); }
    // No comment-free copy is left anywhere under the program folder.
    bool SenzaCopie() const
    {
        QDirIterator it(ambiente.cartella.path(), {QStringLiteral("MAPPA.TMP")}, QDir::Files, QDirIterator::Subdirectories);
        return !it.hasNext();
    }

    provalink::Ambiente ambiente;
};

class Controlli : public testing::TestWithParam<Caso>, public Archivio
{
protected:
    Controlli() : Archivio(GetParam().edizione) {}
};

TEST_P(Controlli, TheFirstFailingCheckIsRefusedWithItsMessageAndFocus)
{
    const Caso &c = GetParam();
    SceltaAvvio scelta = Completa();
    c.cambio(scelta, ambiente.cartella);
    int abilitazioni = 0;
    const EsitoAvvio esito = ControlloAvvio(scelta, [&abilitazioni](bool) { ++abilitazioni; });

    EXPECT_EQ(esito.chiave, QString::fromLatin1(c.chiave));
    const QString testo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(c.chiave));
    ASSERT_FALSE(testo.isEmpty()) << "the key is in the language file";
    if (c.file) {
        // Named as it stands, with its reason.
        EXPECT_EQ(esito.messaggio, ecu::images::TestoScarto(File(QString::fromLatin1(c.file)), c.danno));
        EXPECT_TRUE(esito.messaggio.contains(QString::fromLatin1(c.file).split(u'\\').last()));
    } else {
        // As the language file writes it (not upper case), the markers replaced.
        QString atteso = QString(testo).replace(QLatin1String("Fxx"), QLatin1String("F93")).replace(QLatin1String("Axx"), QLatin1String("A93"));
        if (c.fattoPer)
            atteso = atteso.arg(QLatin1String(c.fattoPer), QLatin1String(c.perSoftware));
        // A version refusal: why after it.
        if (c.fattoPer && c.chiaveMotivo)
            atteso += u' ' + shell::TestoSegnalazioni(c.chiaveMotivo);
        if (c.nominato)
            atteso += u' ' + Perche(c);
        EXPECT_EQ(esito.messaggio, atteso);
        EXPECT_NE(esito.messaggio, esito.messaggio.toUpper());
    }
    EXPECT_EQ(int(esito.fuoco), int(c.fuoco));
    EXPECT_EQ(esito.abilitoAvanzate, c.avanzate);
    // Nothing of a refused run is handed over.
    const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    EXPECT_FALSE(p.MappeDaScrivere);
    EXPECT_EQ(kline::stato().CodaMessaggi.CodiceLista[0], -1);
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << "the ECU is not touched";
    EXPECT_TRUE(SenzaCopie());
}

const auto Utenti = [](const char *nome) { return QString::fromLatin1(Utente) + u'\\' + QLatin1String(nome); };

INSTANTIATE_TEST_SUITE_P(
    DallaAallaR, Controlli,
    testing::Values(
        Caso{"A_ParametersWithoutMaps", "93", [](SceltaAvvio &s, auto &) { s.mappe = false; }, "SEGNALAZIONE_62",
             FuocoAvvio::ListaMappature},
        Caso{"A_MapsWithoutParameters", "93", [](SceltaAvvio &s, auto &) { s.parametri = false; }, "SEGNALAZIONE_62",
             FuocoAvvio::ListaOVQ},
        Caso{"B_UserArchiveToAnEcuThatMayNotChange", "93",
             [](SceltaAvvio &, auto &) { kline::stato().CentralinaModificabile = false; }, "SEGNALAZIONE_64",
             FuocoAvvio::ListaMappature},
        Caso{"C_MapsOfAnotherSet", "93", [](SceltaAvvio &s, auto &) { s.NomeMappature = QStringLiteral("ALTRO.A93"); },
             "SEGNALAZIONE_63", FuocoAvvio::ListaMappature},
        Caso{"D_NoParameterName", "93 KPW", [](SceltaAvvio &s, auto &) { s.NomeOVQ.clear(); }, "SEGNALAZIONE_16",
             FuocoAvvio::ListaOVQ},
        Caso{"E_NoLeafFolder", "93 KPW", [](SceltaAvvio &s, auto &) { s.CartellaScelta.clear(); }, "SEGNALAZIONE_16",
             FuocoAvvio::Albero},
        Caso{"F_UserFileWithAnEditionCode", "93",
             [](SceltaAvvio &, auto &c) {
                 Scrivo(c, Utenti("SET.F93"), ImmagineParametri("V93AA024001", "\x12\x34\x56\x78"));
             },
             "SEGNALAZIONE_52", FuocoAvvio::ListaOVQ},
        Caso{"F_EditionFileWithAUserCode", "93",
             [](SceltaAvvio &s, auto &c) {
                 s.CartellaScelta = QString::fromLatin1(Edizione);
                 s.RadiceScelta = QStringLiteral("DVN_MAPS");
                 s.NomeOVQ = QStringLiteral("ED.F93");
                 s.NomeMappature = QStringLiteral("ED.A93");
                 Scrivo(c, QString::fromLatin1(Edizione) + "\\ED.F93", ImmagineParametri("V93AA024001"));
             },
             "SEGNALAZIONE_52", FuocoAvvio::ListaOVQ},
        // A whole image of S1 records: the code at 0xE0000 is read from them as from S2 ones,
        // here one of the edition's archive under the user's.
        Caso{"F_S1ImageWithTheEditionsCode", "93",
             [](SceltaAvvio &, auto &c) {
                 Scrivo(c, Utenti("SET.F93"),
                        supporto::ComeS1(ImmagineParametri("V93AA024001", QByteArray::fromHex("12345678"))));
             },
             "SEGNALAZIONE_52", FuocoAvvio::ListaOVQ},
        Caso{"F_ImageWithoutItsLastDataRecord", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList f = ImmagineParametri("V93AA024001");
                 f.removeAt(f.size() - 2);
                 Scrivo(c, Utenti("SET.F93"), f);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaOVQ, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.F93", [] {
                 ecu::images::EsitoControllo e{0, ecu::images::MotivoScarto::ImmagineCorta};
                 e.ultimoByte = 0xE1847;
                 e.fineArea = 0xE1865;
                 return e;
             }()},
        // The image whole before anything: cut at a line end, a line lost, a line twice.
        Caso{"F_ImageCutAtALineEnd", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList f = ImmagineParametri("V93AA024001");
                 f.removeLast();
                 Scrivo(c, Utenti("SET.F93"), f);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaOVQ, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.F93", {0, ecu::images::MotivoScarto::SenzaFine}},
        Caso{"F_ImageWithALineLost", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList f = ImmagineParametri("V93AA024001");
                 f.insert(2, supporto::S2(0xE00A8, supporto::Sequenza(84)));
                 f.removeAt(1);
                 Scrivo(c, Utenti("SET.F93"), f);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaOVQ, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.F93", {2, ecu::images::MotivoScarto::Lacuna}},
        Caso{"F_ImageWithALineTwice", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList f = ImmagineParametri("V93AA024001");
                 f.insert(2, f[2]);
                 Scrivo(c, Utenti("SET.F93"), f);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaOVQ, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.F93", {4, ecu::images::MotivoScarto::Sovrapposizione}},
        // The parameter file gone since it was picked: named, as the other missing files are.
        Caso{"F_ParameterFileGone", "93 KPW", [](SceltaAvvio &s, auto &) { s.NomeOVQ = QStringLiteral("GONE.F93"); },
             "SEGNALAZIONE_52", FuocoAvvio::ListaOVQ, false, nullptr, {}, nullptr, nullptr,
             "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\GONE.F93", "FILE_MANCANTE"},
        Caso{"G_NoSoftwareName", "93", [](SceltaAvvio &s, auto &) { s.NomeOVQSw.clear(); }, "SEGNALAZIONE_49",
             FuocoAvvio::Avanzate, true},
        Caso{"H_SoftwareFileMissing", "93", [](SceltaAvvio &s, auto &) { s.NomeOVQSw = QStringLiteral("GONE.S19"); },
             "SEGNALAZIONE_17", FuocoAvvio::Avanzate, true, nullptr, {}, nullptr, nullptr, "SOFTWARE\\GONE.S19",
             "FILE_MANCANTE"},
        Caso{"I_SoftwareOfAnotherHardware", "93",
             [](SceltaAvvio &, auto &c) { Scrivo(c, "SOFTWARE\\SW25.S19", supporto::SoftwareIntero("V93AA025A01", supporto::Sequenza(100, 0x20))); },
             "SEGNALAZIONE_53", FuocoAvvio::Avanzate, true},
        Caso{"J_NoMapName", "93 KPW", [](SceltaAvvio &s, auto &) { s.NomeMappature.clear(); }, "SEGNALAZIONE_25",
             FuocoAvvio::ListaMappature},
        Caso{"K_MapFileMissing", "93 KPW", [](SceltaAvvio &s, auto &) { s.NomeMappature = QStringLiteral("GONE.A93"); },
             "SEGNALAZIONE_26", FuocoAvvio::ListaMappature, false, nullptr, {}, nullptr, nullptr,
             "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\GONE.A93", "FILE_MANCANTE"},
        // The map file whole before anything: a record of another length, one record short, a
        // digit changed.
        Caso{"L_MapCopyOf6783Bytes", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList m = FileMappa("V93AA024001", 0);
                 m.last().chop(1);
                 Scrivo(c, Utenti("SET.A93"), m);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaMappature, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93", {849, ecu::images::MotivoScarto::RecordMappa}},
        Caso{"L_MapCopyOf6785Bytes", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList m = FileMappa("V93AA024001", 0);
                 m.last() += u'0';
                 Scrivo(c, Utenti("SET.A93"), m);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaMappature, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93", {849, ecu::images::MotivoScarto::RecordMappa}},
        Caso{"L_MapOneRecordShort", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList m = FileMappa("V93AA024001", 0);
                 m.removeLast();
                 Scrivo(c, Utenti("SET.A93"), m);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaMappature, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93",
             {0, ecu::images::MotivoScarto::NumeroRecordMappa, 847}},
        Caso{"L_MapWithADigitChanged", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList m = FileMappa("V93AA024001", 0);
                 m[500][3] = m[500][3] == u'9' ? u'1' : u'9';
                 Scrivo(c, Utenti("SET.A93"), m);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaMappature, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93", {0, ecu::images::MotivoScarto::ChecksumMappa}},
        Caso{"L_EditionTypeFlagInTheUserArchive", "93",
             [](SceltaAvvio &, auto &c) { Scrivo(c, Utenti("SET.A93"), FileMappa("V93AA024001", 1)); },
             "SEGNALAZIONE_27", FuocoAvvio::ListaMappature, false, nullptr, {}, nullptr, nullptr,
             "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93", "MAPPA_EDIZIONE", 24, "000001"},
        // A negative cell in the form the map writers write ("0000-1") is a word: the reason
        // told is the type record's, not that cell.
        Caso{"L_EditionTypeFlagInTheUserArchiveAfterANegativeCell", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList m = FileMappa("V93AA024001", 1);
                 m[5] = QStringLiteral("0000-1");
                 Scrivo(c, Utenti("SET.A93"), ChecksumRifatto(m));
             },
             "SEGNALAZIONE_27", FuocoAvvio::ListaMappature, false, nullptr, {}, nullptr, nullptr,
             "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93", "MAPPA_EDIZIONE", 24, "000001"},
        Caso{"M_EditionMapOfAnotherCalibration", "93",
             [](SceltaAvvio &s, auto &c) {
                 s.CartellaScelta = QString::fromLatin1(Edizione);
                 s.RadiceScelta = QStringLiteral("DVN_MAPS");
                 s.NomeOVQ = QStringLiteral("ED.F93");
                 s.NomeMappature = QStringLiteral("ED.A93");
                 Scrivo(c, QString::fromLatin1(Edizione) + "\\ED.A93", FileMappa("V93AA024001", 1, 0x4042));
             },
             "SEGNALAZIONE_64", FuocoAvvio::ListaMappature},
        Caso{"N_ParametersForANewerSoftware", "93",
             [](SceltaAvvio &, auto &c) { Scrivo(c, Utenti("SET.F93"), ImmagineParametri("V93AA026001")); },
             "SEGNALAZIONE_58", FuocoAvvio::ListaOVQ, false, nullptr, {}, "V93AA026001", SoftwareEcu, nullptr,
             "MOTIVO_VERSIONI.PIU_VECCHIA"},
        Caso{"O_MapsForANewerSoftware", "93",
             [](SceltaAvvio &, auto &c) { Scrivo(c, Utenti("SET.A93"), FileMappa("V93AA026001", 0)); },
             "SEGNALAZIONE_80", FuocoAvvio::ListaOVQ, false, nullptr, {}, "V93AA026001", SoftwareEcu, nullptr,
             "MOTIVO_VERSIONI.PIU_VECCHIA"},
        // Maps made for an older software of another variant: told as another variant, not as
        // a newer software.
        Caso{"O_MapsForAnOlderSoftwareOfAnotherVariant", "93",
             [](SceltaAvvio &, auto &c) { Scrivo(c, Utenti("SET.A93"), FileMappa("V93AA024A01", 0)); },
             "SEGNALAZIONE_80", FuocoAvvio::ListaOVQ, false, nullptr, {}, "V93AA024A01", SoftwareEcu, nullptr,
             "MOTIVO_VERSIONI.ALTRA_VARIANTE"},
        Caso{"O_MapsOfAnotherFamily", "93",
             [](SceltaAvvio &, auto &c) { Scrivo(c, Utenti("SET.A93"), FileMappa("V93AB024001", 0)); },
             "SEGNALAZIONE_80", FuocoAvvio::ListaOVQ, false, nullptr, {}, "V93AB024001", SoftwareEcu, nullptr,
             "MOTIVO_VERSIONI.ALTRA_FAMIGLIA"},
        Caso{"N_ParametersForNoSoftwareName", "93",
             [](SceltaAvvio &, auto &c) { Scrivo(c, Utenti("SET.F93"), ImmagineParametri("V93AAXYZ001")); },
             "SEGNALAZIONE_58", FuocoAvvio::ListaOVQ, false, nullptr, {}, "V93AAXYZ001", SoftwareEcu, nullptr,
             "MOTIVO_VERSIONI.NON_CONFRONTABILE"},
        Caso{"P_DamagedParameterRecord", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList f = ImmagineParametri("V93AA024001");
                 f[2] = supporto::ChecksumErrato(f[2]);
                 Scrivo(c, Utenti("SET.F93"), f);
             },
             "FILE_NON_INVIATO", FuocoAvvio::ListaOVQ, false, "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.F93", {3, ecu::images::MotivoScarto::RecordErrato}},
        Caso{"Q_SoftwareAlone", "93 KPW",
             [](SceltaAvvio &s, auto &) {
                 s.parametri = false;
                 s.mappe = false;
             },
             "SEGNALAZIONE_45", FuocoAvvio::Avanzate},
        Caso{"R_MapValueNoWordHolds", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList m = FileMappa("V93AA024001", 0);
                 m[100] = QStringLiteral("070000");
                 Scrivo(c, Utenti("SET.A93"), ChecksumRifatto(m));
             },
             "SEGNALAZIONE_27", FuocoAvvio::ListaMappature, false, nullptr, {}, nullptr, nullptr,
             "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93", "RIGA_NON_PAROLA", 101, "070000"},
        Caso{"PreRun_SoftwareLineNotHexadecimal", "93",
             [](SceltaAvvio &, auto &c) {
                 Scrivo(c, "SOFTWARE\\SW25.S19", {supporto::Intestazione(QString::fromLatin1(SoftwareEcu)), "00112G"});
             },
             "FILE_NON_INVIATO", FuocoAvvio::Avanzate, true, "SOFTWARE\\SW25.S19", {2, ecu::images::MotivoScarto::NonEsadecimale}},
        // A software of more bytes than the flash holds: it cannot go whole.
        Caso{"PreRun_SoftwarePastTheFlash", "93",
             [](SceltaAvvio &, auto &c) {
                 QStringList intero = supporto::SoftwareIntero(QString::fromLatin1(SoftwareEcu), supporto::Sequenza(100, 0x20));
                 intero << QStringLiteral("0102");
                 Scrivo(c, "SOFTWARE\\SW25.S19", intero);
             },
             "FILE_NON_INVIATO", FuocoAvvio::Avanzate, true, "SOFTWARE\\SW25.S19", {0, ecu::images::MotivoScarto::SoftwareLungo}}),
    NomeCaso{});

TEST(AvvioProgrammazione, ThePassedRunHandsOverItsFilesRangeAndQueueAndSendsTheSecurityAccess)
{
    struct Esempio
    {
        const char *nome;
        const char *edizione;
        bool parametri, mappe, software;
        bool ulp;
        std::uint32_t fine;
        bool coda;
    };
    const Esempio esempi[] = {
        {"AllThree", "93", true, true, true, true, 0xFBFF0, true},
        {"ParametersAndMaps", "93", true, true, false, true, 0xE3FF0, true},
        {"KpwParametersAlone", "93 KPW", true, false, false, true, 0xE3FF0, false},
        {"KpwMapsAlone", "93 KPW", false, true, false, false, 0, true},
    };
    for (const Esempio &e : esempi) {
        SCOPED_TRACE(e.nome);
        Archivio a(e.edizione);
        SceltaAvvio s = Archivio::Completa();
        s.parametri = e.parametri;
        s.mappe = e.mappe;
        s.software = e.software;
        std::vector<bool> abilitazioni;
        const EsitoAvvio esito = ControlloAvvio(s, [&abilitazioni](bool v) { abilitazioni.push_back(v); });
        ASSERT_TRUE(esito.valido()) << esito.chiave.toStdString();
        const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
        const ecu::StatoLettura &l = ecu::statoLettura();
        if (e.ulp) {
            EXPECT_EQ(QFileInfo(p.PercorsoParametri).canonicalFilePath(),
                      QFileInfo(a.File("SOFTWARE\\FILEULP.ULP")).canonicalFilePath());
            EXPECT_EQ(abilitazioni, (std::vector<bool>{false, true})) << "disabled while it is written";
            EXPECT_EQ(l.InizioArea, 0xE0000);
            EXPECT_EQ(std::uint32_t(l.FineArea), e.fine);
            EXPECT_EQ(files::stato().PercorsoProgArchivio, QString::fromLatin1(Utente));
            EXPECT_EQ(shell::LeggoProfilo(a.File("VARODEX93.INI"), QStringLiteral("ULTIMI_PERCORSI"),
                                          QStringLiteral("PROGARCHIVIO")),
                      QString::fromLatin1(Utente));
        } else {
            EXPECT_TRUE(p.PercorsoParametri.isEmpty());
            EXPECT_EQ(l.FineArea, 0) << "a maps-only run sets no range";
        }
        EXPECT_EQ(p.InvioSoftware, e.software);
        EXPECT_EQ(p.PercorsoSoftware.isEmpty(), !e.software);
        EXPECT_EQ(p.MappeDaScrivere, e.coda);
        EXPECT_EQ(kline::stato().CodaMessaggi.CodiceLista[0], e.coda ? CodiceMappeProgrammazione : -1);
        EXPECT_TRUE(a.SenzaCopie()) << "the comment-free copy is gone";

        AvvioCorsa(CodiceAvvioProgrammazione);
        const kline::RichiestaDifferita &r = kline::stato().MessaggioDifferito;
        EXPECT_EQ(r.Messaggio.toHex(), "2701");
        EXPECT_EQ(r.Codice, 100);
        EXPECT_EQ(r.TimeOut, 2000);
        const qint64 totale = (p.PercorsoParametri.isEmpty() ? 0 : QFileInfo(p.PercorsoParametri).size())
                              + (p.PercorsoSoftware.isEmpty() ? 0 : QFileInfo(p.PercorsoSoftware).size());
        EXPECT_EQ(l.TotaleDownload, totale);
        EXPECT_EQ(l.ContatoreAvanzamento, 0);
        kline::stato().MessaggioDifferito = {};
    }
}

// The map file in each form the whole-file check takes (LF ends, a blank last line, both)
// passes the checks and is queued as the same writes as its records with CR LF ends; a line
// that is no record is refused at the same line in every form.
TEST(AvvioProgrammazione, AMapInLfFormOrWithABlankLastLine_QueuedAsItsRecords)
{
    Archivio a("93");
    const QString relativa = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.A93");
    const QByteArray crlf = a.ambiente.cartella.read(relativa);
    ASSERT_TRUE(ControlloAvvio(Archivio::Completa()).valido());
    const QList<QByteArray> coda(kline::stato().CodaMessaggi.MessaggioLista.begin(),
                                 kline::stato().CodaMessaggi.MessaggioLista.begin() + ecu::images::VociParteA + ecu::images::VociParteB);
    AnnulloCorsa();
    const QByteArray lf = QByteArray(crlf).replace("\r\n", "\n");
    struct Forma { const char *nome; QByteArray testo; };
    const Forma forme[] = {
        {"LF ends", lf},
        {"a blank last line", crlf + "\r\n"},
        {"LF ends and a blank last line", lf + "\n"},
    };
    for (const Forma &f : forme) {
        SCOPED_TRACE(f.nome);
        a.ambiente.cartella.write(relativa, f.testo);
        const EsitoAvvio esito = ControlloAvvio(Archivio::Completa());
        ASSERT_TRUE(esito.valido()) << esito.messaggio.toStdString();
        EXPECT_TRUE(ecu::statoProgrammazione().MappeDaScrivere);
        EXPECT_EQ(QList<QByteArray>(kline::stato().CodaMessaggi.MessaggioLista.begin(),
                                    kline::stato().CodaMessaggi.MessaggioLista.begin() + ecu::images::VociParteA + ecu::images::VociParteB),
                  coda);
        EXPECT_TRUE(a.SenzaCopie());
        AnnulloCorsa();

        // Line 22 (record 21, after the comment line) no record.
        QByteArray rotto = f.testo;
        qsizetype inizio = 0;
        for (int n = 0; n < 21; ++n)
            inizio = rotto.indexOf('\n', inizio) + 1;
        rotto.replace(inizio, 6, "00A000");
        a.ambiente.cartella.write(relativa, rotto);
        const EsitoAvvio rifiuto = ControlloAvvio(Archivio::Completa());
        EXPECT_EQ(rifiuto.chiave, QStringLiteral("FILE_NON_INVIATO"));
        EXPECT_EQ(rifiuto.messaggio,
                  ecu::images::TestoScarto(a.File(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\SET.A93")),
                              {22, ecu::images::MotivoScarto::RecordMappa}));
        AnnulloCorsa();
    }
}

// A software whose bytes end before the flash does may be cut short or need no more: the
// checks pass it, with where its bytes end and where the flash ends, for the screen's question.
TEST(AvvioProgrammazione, ASoftwareEndingBeforeTheFlashPassesWithWhereItEnds)
{
    Archivio a("93");
    const QStringList intero = supporto::SoftwareIntero(QString::fromLatin1(SoftwareEcu), supporto::Sequenza(100, 0x20));
    const qsizetype righe = (intero.size() - 1) / 2;
    Scrivo(a.ambiente.cartella, "SOFTWARE\\SW25.S19", intero.mid(0, 1 + righe));
    const EsitoAvvio corto = ControlloAvvio(Archivio::Completa());
    ASSERT_TRUE(corto.valido()) << corto.messaggio.toStdString();
    EXPECT_TRUE(corto.MisuraSoftware.corto);
    EXPECT_EQ(corto.MisuraSoftware.ultimoByte, 0xE0000 + std::uint32_t(righe * 126) - 1);
    EXPECT_EQ(corto.MisuraSoftware.fineArea, 0xFBFF0u);
    // Given up: nothing of the run is left to send.
    AnnulloCorsa();
    EXPECT_TRUE(ecu::statoProgrammazione().PercorsoParametri.isEmpty());
    EXPECT_TRUE(ecu::statoProgrammazione().PercorsoSoftware.isEmpty());
    EXPECT_FALSE(ecu::statoProgrammazione().MappeDaScrivere);
    EXPECT_EQ(kline::stato().CodaMessaggi.CodiceLista[0], -1);

    Scrivo(a.ambiente.cartella, "SOFTWARE\\SW25.S19", intero);
    const EsitoAvvio intera = ControlloAvvio(Archivio::Completa());
    ASSERT_TRUE(intera.valido());
    EXPECT_FALSE(intera.MisuraSoftware.corto) << "it fills the flash";
}

// A parameter file made for version 005 of its family and variant goes to a software of 005
// or later, never to 004; another family or variant never, each refusal telling its reason.
TEST(AvvioProgrammazione, TheParametersVersionAgainstTheSoftwareTheEcuWillRun)
{
    struct Versione
    {
        const char *ecu;
        bool accettata;
        const char *chiave = "";
    };
    const Versione versioni[] = {{"V93AA004001", false, "MOTIVO_VERSIONI.PIU_VECCHIA"}, {"V93AA005001", true}, {"V93AA006001", true},
                                 {"V93AB006001", false, "MOTIVO_VERSIONI.ALTRA_FAMIGLIA"},
                                 {"V93AA006002", false, "MOTIVO_VERSIONI.ALTRA_VARIANTE"}};
    for (const Versione &v : versioni) {
        SCOPED_TRACE(v.ecu);
        Archivio a("93 KPW");
        Scrivo(a.ambiente.cartella, Utenti("SET.F93"), ImmagineParametri("V93AA005001"));
        kline::stato().IdentificazioneECU.SoftwareCentralina = QString::fromLatin1(v.ecu);
        SceltaAvvio s = Archivio::Completa();
        s.mappe = s.software = false;
        const EsitoAvvio esito = ControlloAvvio(s);
        EXPECT_EQ(esito.valido(), v.accettata) << esito.chiave.toStdString();
        if (!v.accettata) {
            EXPECT_EQ(esito.chiave, QStringLiteral("SEGNALAZIONE_58"));
            EXPECT_TRUE(esito.messaggio.endsWith(u' ' + shell::TestoSegnalazioni(v.chiave))) << esito.messaggio.toStdString();
            EXPECT_TRUE(esito.messaggio.contains(QLatin1String("V93AA005001")) && esito.messaggio.contains(QLatin1String(v.ecu)))
                << esito.messaggio.toStdString();
        }
    }
}

// The download file that cannot be written is told naming it and the system's reason, never
// as a bare "cannot be prepared"; nothing goes to the ECU.
TEST(AvvioProgrammazione, ADownloadFileThatCannotBeWrittenIsToldWithTheFileAndTheReason)
{
    Archivio a("93");
    // A folder where the download file is to be written.
    ASSERT_TRUE(QDir().mkpath(a.File(QStringLiteral("SOFTWARE\\FILEULP.ULP"))));
    const EsitoAvvio esito = ControlloAvvio(Archivio::Completa());
    EXPECT_EQ(esito.chiave, QStringLiteral("SEGNALAZIONE_18"));
    const QString ulp = QDir::toNativeSeparators(platform::nativePath(a.File(QStringLiteral("SOFTWARE\\FILEULP.ULP"))));
    const QString testo = MessaggioAvvio(QStringLiteral("SEGNALAZIONE_18")).arg(ulp);
    EXPECT_TRUE(esito.messaggio.startsWith(testo + QStringLiteral(" ("))) << esito.messaggio.toStdString();
    EXPECT_TRUE(esito.messaggio.endsWith(u')')) << "the system's reason";
    EXPECT_EQ(int(esito.fuoco), int(FuocoAvvio::ListaOVQ));
    EXPECT_TRUE(ecu::statoProgrammazione().PercorsoParametri.isEmpty());
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
}

// The loader's file: none chosen, gone, damaged (named with the reason), or sound with the
// loader range; a loader that fills the area to its last byte is sound, one ending before it
// is taken with where its bytes end, for the screen to ask.
TEST(AvvioProgrammazione, TheLoaderFileIsCheckedBeforeTheRun)
{
    const auto file = [](const char *nome) {
        return nome ? shell::PercorsoProgramma(QStringLiteral("CARICATORE\\") + QLatin1String(nome) + QStringLiteral(".S19"))
                    : QString();
    };
    struct Caso
    {
        const char *base;
        QStringList righe;       // empty: no file
        RifiutoCaricatore rifiuto;
        ecu::images::EsitoControllo controllo;
        std::function<QString()> testo;   // the refusal's words, "" when taken
    };
    const auto scarto = [file](const char *nome, ecu::images::EsitoControllo e) { return [=] { return ecu::images::TestoScarto(file(nome), e); }; };
    const Caso casi[] = {
        // In capitals, the file's name as it is.
        {"", {}, RifiutoCaricatore::NessunoScelto, {}, [] { return MessaggioAvvio(QStringLiteral("SEGNALAZIONE_40")).toUpper(); }},
        {"GONE", {}, RifiutoCaricatore::FileMancante, {},
         [file] {
             const QStringList parti = MessaggioAvvio(QStringLiteral("SEGNALAZIONE_41")).split(QStringLiteral("%1"));
             return parti[0].toUpper() + testsupport::PercorsoMostrato(file("GONE")) + parti[1].toUpper();
         }},
        {"BAD", {supporto::Intestazione("KER-V930014"), "S2XY"}, RifiutoCaricatore::FileScartato,
         {2, ecu::images::MotivoScarto::NonEsadecimale}, scarto("BAD", {2, ecu::images::MotivoScarto::NonEsadecimale})},
        // More bytes than the loader area holds.
        {"LONG", FileEsadecimale("KER-V930014", QByteArray(0x4002, '\x20')), RifiutoCaricatore::FileScartato,
         {0, ecu::images::MotivoScarto::SoftwareLungo}, scarto("LONG", {0, ecu::images::MotivoScarto::SoftwareLungo})},
        {"FULL", FileEsadecimale("KER-V930014", QByteArray(0x4001, '\x20')), RifiutoCaricatore::Nessuno, {},
         [] { return QString(); }},
        {"GOOD", FileEsadecimale("KER-V930014", supporto::Sequenza(100, 0x20)), RifiutoCaricatore::Nessuno,
         {0, ecu::images::MotivoScarto::Nessuno, 0, 0xE4000 + 100 - 1, 0xE8000, true}, [] { return QString(); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.base);
        Archivio a("93 KPW");
        shell::stato().DatiLetti = shell::stato().MappeLette = true;
        if (!c.righe.isEmpty())
            Scrivo(a.ambiente.cartella, QStringLiteral("CARICATORE\\") + QLatin1String(c.base) + QStringLiteral(".S19"), c.righe);
        const PreparazioneCaricatore p = PreparoCaricatore(QLatin1String(c.base));
        EXPECT_EQ(int(p.rifiuto), int(c.rifiuto));
        EXPECT_EQ(p.valido(), c.rifiuto == RifiutoCaricatore::Nessuno);
        EXPECT_EQ(p.file, file(*c.base ? c.base : nullptr));
        EXPECT_EQ(p.controllo.riga, c.controllo.riga);
        EXPECT_EQ(int(p.controllo.motivo), int(c.controllo.motivo));
        EXPECT_EQ(p.controllo.corto, c.controllo.corto);
        if (c.controllo.corto) {
            EXPECT_EQ(p.controllo.ultimoByte, c.controllo.ultimoByte);
            EXPECT_EQ(p.controllo.fineArea, c.controllo.fineArea);
        }
        EXPECT_EQ(TestoRifiutoCaricatore(p), c.testo());
        if (!p.valido()) {
            EXPECT_TRUE(ecu::statoProgrammazione().PercorsoSoftware.isEmpty());
            EXPECT_TRUE(shell::stato().DatiLetti) << "nothing changed by a refusal";
            EXPECT_TRUE(shell::stato().MappeLette);
            continue;
        }
        EXPECT_EQ(ecu::statoProgrammazione().PercorsoSoftware, p.file);
        EXPECT_EQ(ecu::statoLettura().InizioArea, 0xE4000);
        EXPECT_EQ(ecu::statoLettura().FineArea, 0xE8000);
        EXPECT_FALSE(shell::stato().DatiLetti);
        EXPECT_FALSE(shell::stato().MappeLette);
    }
}

} // namespace
