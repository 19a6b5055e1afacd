// The image upload end to end: the real link on a fake line, the simulated ECU's memory
// answering the block reads, its status record the status reads, the archive on disk. The
// load, the choice (node clicks and leaving the boxes), SALVA with its refusals and its
// question, the read on model 93 and after the command of the other models, the filed set
// checked with srec_info and objcopy against the memory, a late, a missing and a negative
// answer, leaving during the read, a failed filing (a working file spoilt named with its
// reason), and the layout in both languages.
#include "../DifettiDisposizione.h"
#include "ConfrontoImmagine.h"
#include "AmbienteArchivio.h"
#include "support/LimiteFile.h"
#include "ecu/LineaLink.h"

#include "simulator/LiveData.h"
#include "simulator/Memoria.h"
#include "simulator/ProfiliEcu.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/Stato.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "screens/archive/UpLoad.h"
#include "shell/File.h"
#include "shell/Conversioni.h"
#include "shell/GestioneVideate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <map>

using namespace files;

namespace {

constexpr int PassoUpLoad = 20;
const QString Ecu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");

const QByteArray PrimaLettura = QByteArray::fromHex("21f000000e32");
const QByteArray Comando = QByteArray::fromHex("3bce00");

class SchermoUpLoad : public provaarchivio::AmbienteArchivio
{
protected:
    void SetUp() override
    {
        AmbienteArchivio::SetUp();
        ecu::statoLettura().reset();
        ecu::PreparoLettura();
        ecu::RegistroBracciProgrammazione();
        screens::RegistroUpLoad();
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
        live.statoCentralina = {0, 0, 0, 0, 0, 0};
        shell::stato().DatiLetti = true;
        shell::stato().MappeLette = true;
        QDir().mkpath(cartella.file(Ecu));
    }
    void TearDown() override
    {
        delete schermo.data();
        linea.reset();
        AmbienteArchivio::TearDown();
    }
    void EdizioneTkr(const QString &testo)
    {
        Edizione(testo);
        profilo = QStringLiteral("tkr");
    }

    // The ECU: the status, the keep-alive, the command, the memory, and the session a
    // rebuilt link asks for.
    std::optional<QByteArray> RispostaEcu(const QByteArray &r)
    {
        richieste.append(r);
        if (muta && muta(r))
            return std::nullopt;
        if (rifiuto && rifiuto(r))
            return QByteArray::fromHex("7f2131");
        if (auto risposta = live.RispondoStato(r))
            return risposta;
        if (r == QByteArray("\x3E", 1))
            return QByteArray("\x7E\x00", 2);
        if (r == Comando)
            return QByteArray::fromHex("7bce");
        if (r == QByteArray("\x81", 1))
            return QByteArray::fromHex("c1ef8f");
        if (r.startsWith("\x10\x81") || r.startsWith("\x10\x86"))
            return r.left(2).replace(0, 1, QByteArray(1, char(0x50)));
        if (r == QByteArray("\x1A\x80", 2))
            return ecusim::PayloadIdentificazione(*ecusim::Profilo(profilo));
        return memoria.Servo(r);
    }
    bool Avanzo(const std::function<bool()> &fine, int passi = 3000)
    {
        return linea->AvanzoFinche(fine, passi, PassoUpLoad, [this](const QByteArray &r) { return RispostaEcu(r); });
    }
    int Conto(const QByteArray &inizio) const
    {
        int n = 0;
        for (const QByteArray &r : richieste)
            n += r.startsWith(inizio) ? 1 : 0;
        return n;
    }
    // The next status answer taken in.
    void Stato(int parola0, int parola1)
    {
        live.statoCentralina[0] = std::uint8_t(parola0);
        live.statoCentralina[1] = std::uint8_t(parola1);
        const int prima = Conto(QByteArray("\x21\xA7", 2));
        ASSERT_TRUE(Avanzo([&] { return Conto(QByteArray("\x21\xA7", 2)) > prima && kline::stato().PossoInviare; }));
    }
    void Apro()
    {
        schermo = new screens::UpLoad;
        schermo->resize(1000, 700);
        schermo->show();
    }
    void Clicco(const QString &percorso)
    {
        const QString chiave = provaarchivio::ChiaveNodo(schermo->LMappe, percorso);
        ASSERT_FALSE(chiave.isEmpty()) << percorso.toStdString();
        schermo->LMappe.selectNode(chiave);
        schermo->Scelta().ClickNodo(chiave);
    }
    // The ECU folder clicked and a name typed.
    void Scelgo(const QString &nome)
    {
        Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
        schermo->NomeOrbMod.setText(nome);
    }
    // SALVA, then the link until the filing timer is enabled (or the budget ends).
    bool LeggoTutto()
    {
        schermo->SalvaClick();
        return Avanzo([this] { return schermo->Converto.Enabled(); });
    }
    QString Base(const char *nome) const { return cartella.file(Ecu + u'/' + QLatin1String(nome)); }
    std::map<QString, QByteArray> Set() const
    {
        std::map<QString, QByteArray> file;
        const QDir d(cartella.file(Ecu));
        for (const QString &nome : d.entryList(QDir::Files))
            file[nome] = cartella.read(Ecu + u'/' + nome);
        return file;
    }
    void SetVecchio()
    {
        const shell::Edizione &e = shell::edizione();
        cartella.write(Ecu + QStringLiteral("/SET1") + e.EstMappe, "vecchie mappe\r\n");
        cartella.write(Ecu + QStringLiteral("/SET1") + e.EstImmagine, "S00600004844521B\r\n");
    }
    QString Up(const char *chiave) const { return Testo("UpLoad", chiave); }
    QString Impostazione(const char *chiave) const
    {
        return shell::LeggoProfilo(shell::FileImpostazioni().path(), QStringLiteral("ULTIMI_PERCORSI"),
                                   QString::fromLatin1(chiave));
    }

    std::unique_ptr<ecutest::LineaLink> linea;
    ecusim::DatiLive live;
    ecusim::MemoriaEcu memoria;
    QString profilo = QStringLiteral("principale");
    QList<QByteArray> richieste;
    std::function<bool(const QByteArray &)> muta, rifiuto;
    QPointer<screens::UpLoad> schermo;
};

// The first six characters of each 8-byte record, as numbers.
std::vector<long> Valori(const QByteArray &file)
{
    std::vector<long> v;
    for (qsizetype i = 0; i + 6 <= file.size(); i += 8)
        v.push_back(shell::ValidoIntero(QString::fromLatin1(file.mid(i, 6))).toLong());
    return v;
}

// The map checksum computed here from its definition: records 2..16 and 23..592 summed, and of
// the state map one word of four records, modulo 65536.
long ChecksumMappa(const std::vector<long> &r)
{
    long somma = 0;
    const auto rec = [&](int n) { return r[std::size_t(n - 1)]; };
    for (int n = 2; n <= 16; ++n)
        somma += rec(n);
    for (int n = 23; n <= 592; ++n)
        somma += rec(n);
    for (int n = 593; n <= 848; n += 4)
        somma += ((rec(n) * 16 | rec(n + 1)) * 16 | rec(n + 2)) * 16 | rec(n + 3);
    return ((somma % 65536) + 65536) % 65536;
}

} // namespace

TEST_F(SchermoUpLoad, Load_TextsTreeLastFolderAndTheStatusPoll)
{
    files::stato().PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    files::stato().FileSalvaOnline = QStringLiteral("ULTIMO");
    ecu::stato().DatiTempoReale[0].Stato[0] = 3;
    Apro();
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::UpLoad);
    EXPECT_EQ(schermo->Caption(), Up("CAPTION.0"));
    EXPECT_EQ(schermo->LabEste.Caption(), QStringLiteral(".F93"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(schermo->LabSF(i).Caption(), Up(QStringLiteral("LABSF.%1").arg(i).toLatin1().constData()));
    EXPECT_EQ(schermo->StatiMacchina(0).Caption(), Testo("INDICAZIONI", "MOTORE.99"));
    EXPECT_EQ(schermo->StatiMacchina(1).Caption(), Testo("INDICAZIONI", "COMMUTATORE.0"));
    EXPECT_EQ(schermo->StatiMacchina(2).Caption(), Testo("INDICAZIONI", "CHIAVE.1"));
    EXPECT_EQ(schermo->StatiMacchina(3).Caption(), Testo("INDICAZIONI", "MARCIA.99"));
    EXPECT_EQ(schermo->Esci.toolTip(), QStringLiteral("ESC"));
    EXPECT_TRUE(schermo->Salva.isVisibleTo(schermo) && schermo->Salva.Enabled());
    EXPECT_FALSE(schermo->BarraPercentuale.isVisibleTo(schermo));
    EXPECT_FALSE(schermo->Converto.Enabled());
    EXPECT_EQ(schermo->Converto.Interval(), 200);
    EXPECT_TRUE(QFileInfo(cartella.file(QStringLiteral("USER_MAPS/CNG"))).isDir());
    // The folder last saved online selected and clicked: its name proposed.
    EXPECT_EQ(schermo->LMappe.fullPath(schermo->LMappe.selectedKey()), QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    EXPECT_EQ(schermo->NomeCentralina.Text(), QStringLiteral("ECU1"));
    EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("ULTIMO"));
    EXPECT_GT(files::stato().NodoSalvaOnline, 0);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 0);
    const kline::StatoLink &l = kline::stato();
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
    EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
    EXPECT_EQ(l.IntervalloCiclico, 250);
    EXPECT_EQ(l.TimeOutCiclico, 2000);
    EXPECT_EQ(l.CodaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
    ASSERT_TRUE(Avanzo([this] { return Conto(QByteArray("\x21\xA7", 2)) >= 3; }, 200));
}

TEST_F(SchermoUpLoad, Model93_ReadsTheEcuIntoANewSetThatEqualsItsMemory)
{
    memoria.mappe[0][0][0] = 0xFFFF;   // an erased petrol word: the map-row form of a negative
    Apro();
    Scelgo(QStringLiteral("SET1"));
    std::map<int, int> massimi;   // bar maximum -> highest value shown
    schermo->SalvaClick();
    EXPECT_FALSE(schermo->Salva.Enabled());
    EXPECT_FALSE(schermo->LMappe.isEnabled());
    EXPECT_FALSE(schermo->NomeOrbMod.isEnabled());
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_FALSE(shell::stato().DatiLetti);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.5").replace(QStringLiteral("Fxx"), QStringLiteral("F93")));
    ASSERT_TRUE(Avanzo([&] {
        if (schermo->BarraPercentuale.isVisibleTo(schermo))
            massimi[schermo->BarraPercentuale.Max()] =
                std::max(massimi[schermo->BarraPercentuale.Max()], schermo->BarraPercentuale.Value());
        return schermo->Converto.Enabled();
    }));
    EXPECT_EQ(Conto(Comando), 0);
    const qsizetype primo = richieste.indexOf(PrimaLettura);
    ASSERT_GE(primo, 0);
    for (qsizetype i = 0; i < primo; ++i)
        EXPECT_TRUE(richieste[i].startsWith("\x21\xA7")) << richieste[i].toHex().toStdString();
    EXPECT_EQ(Conto(QByteArray("\x21\xF0", 2)), 63);
    EXPECT_EQ(Conto(QByteArray("\x21\xB7", 2)), 10);
    EXPECT_EQ(Conto(QByteArray("\x21\xBC", 2)), 48);
    ASSERT_EQ(massimi.count(63), 1u);
    ASSERT_EQ(massimi.count(57), 1u);
    EXPECT_EQ(massimi[57], 57);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.6").replace(QStringLiteral("Axx"), QStringLiteral("A93")));
    EXPECT_EQ(Impostazione("SALVAONLINE"), QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    EXPECT_EQ(Impostazione("SALVAFILEONLINE"), QStringLiteral("SET1"));

    const QByteArray mappaLetta = cartella.read(QStringLiteral("MAPPA.TMP"));
    ASSERT_TRUE(schermo->Converto.elapse());
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.4"));
    EXPECT_EQ(schermo->Segnalazione1.ForeColor(), platform::colour::Black) << "a success, not an error";
    EXPECT_EQ(files::stato().FileSalvaOnline, QStringLiteral("SET1"));
    const auto set = Set();
    ASSERT_EQ(set.size(), 2u);
    ASSERT_EQ(set.count(QStringLiteral("SET1.A93")), 1u);
    ASSERT_EQ(set.count(QStringLiteral("SET1.F93")), 1u);
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("ORBMAPPA.TMP"))));
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("MAPPA.TMP"))));
    EXPECT_FALSE(shell::stato().DatiLetti);
    EXPECT_FALSE(shell::stato().MappeLette);
    for (platform::TextBox *t : {&schermo->NomeMarca, &schermo->NomeModello, &schermo->NomeCentralina, &schermo->NomeOrbMod})
        EXPECT_TRUE(t->Text().isEmpty());
    EXPECT_TRUE(schermo->PercorsoBase().isEmpty());
    EXPECT_TRUE(schermo->LMappe.selectedKey().isEmpty());
    EXPECT_FALSE(schermo->BarraPercentuale.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->Salva.Enabled());
    EXPECT_TRUE(schermo->LMappe.isEnabled());
    EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);

    // The map member: 848 records, the type flag 0, record 1 the checksum of the rest, the
    // map rows as the ECU holds them.
    const std::vector<long> mappe = Valori(set.at(QStringLiteral("SET1.A93")));
    ASSERT_EQ(set.at(QStringLiteral("SET1.A93")).size(), 848 * 8);
    EXPECT_EQ(mappe[22], 0);
    EXPECT_EQ(mappe[0], ChecksumMappa(mappe));
    EXPECT_EQ(mappe[80], -1) << "petrol map row 0 column 0 is 0xFFFF";
    EXPECT_EQ(mappe[81], 409) << "petrol map row 0 column 1";
    EXPECT_EQ(set.at(QStringLiteral("SET1.A93")), mappaLetta) << "the member is the map file as read";

    // The S-record member: srec_info takes it, and its bytes are the ECU's parameter area.
    provaarchivio::ConfrontoImmagine(Base("SET1.F93"), memoria, cartella.file(QStringLiteral("immagine.bin")));
}

TEST_F(SchermoUpLoad, OtherModels_CommandFirst_TheReadAtItsConfirmation_KpwParameterMember)
{
    for (const char *edizione : {"TKR KPW", "V93M"}) {
        SCOPED_TRACE(edizione);
        EdizioneTkr(QString::fromLatin1(edizione));
        richieste.clear();
        QDir(cartella.file(Ecu)).removeRecursively();
        QDir().mkpath(cartella.file(Ecu));
        delete schermo.data();
        Apro();
        Scelgo(QStringLiteral("SET1"));
        ASSERT_TRUE(LeggoTutto());
        const qsizetype comando = richieste.indexOf(Comando);
        ASSERT_GE(comando, 0);
        EXPECT_EQ(richieste.indexOf(PrimaLettura), comando + 1);
        EXPECT_EQ(Conto(Comando), 1);
        const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        ASSERT_TRUE(schermo->Converto.elapse());
        const shell::Edizione &e = shell::edizione();
        const auto set = Set();
        EXPECT_EQ(set.count(QStringLiteral("SET1") + e.EstMappe), 1u);
        EXPECT_EQ(set.count(QStringLiteral("SET1") + e.EstImmagine), 1u);
        EXPECT_EQ(set.count(QStringLiteral("SET1") + e.EstParametri), e.EdizioneKPW ? 1u : 0u);
        if (e.EdizioneKPW) {
            EXPECT_EQ(set.at(QStringLiteral("SET1") + e.EstParametri), parametri);
        }
        EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.4"));
        // The command's queue ended at its confirmation: nothing of it waits to go again.
        EXPECT_FALSE(kline::stato().CodaSeguita.Attiva);
    }
}

TEST_F(SchermoUpLoad, RefusalsStartNothing)
{
    struct Caso
    {
        const char *nome;
        const char *edizione;
        std::function<void()> prima;
        const char *chiave;      // the message shown; nullptr: the question asked and answered No
        const char *presenti = "";   // the files the question names
        int campo = -1;          // a name refused: the box named (its label), with what it holds
        const char *rifiutato = nullptr;
    };
    const Caso casi[] = {
        {"Incomplete", "93", [this] { schermo->NomeOrbMod.setText(QString()); }, "SEGNALAZIONE1.0"},
        {"NoFuelFolder", "93", [this] { Clicco(QStringLiteral("USER_MAPS")); schermo->NomeMarca.setText(QStringLiteral("A")); }, "SEGNALAZIONE1.0"},
        {"NameWithADot", "93", [this] { schermo->NomeOrbMod.setText(QStringLiteral("a.b")); }, "SEGNALAZIONE1.7", "", 3, "a.b"},
        {"BrandUpTheTree", "93", [this] { schermo->NomeMarca.setText(QStringLiteral("..")); }, "SEGNALAZIONE1.7", "", 0, ".."},
        {"ModelWithASlash", "93", [this] { schermo->NomeModello.setText(QStringLiteral("x/../../y")); }, "SEGNALAZIONE1.7", "", 1,
         "x/../../y"},
        {"Model93EngineStateAndBit0", "93", [this] { Stato(1, 1); }, "SEGNALAZIONE1.2"},
        {"ExistingMapMemberAnsweredNo", "93", [this] {
             cartella.write(Ecu + QStringLiteral("/SET1.A93"), "x");
             Rispondo(shell::Risposta::No);
         }, nullptr, "SET1.A93"},
        {"KpwParameterMemberAloneAnsweredNo", "93 KPW", [this] {
             cartella.write(Ecu + QStringLiteral("/SET1.M93"), "x");
             Rispondo(shell::Risposta::No);
         }, nullptr, "SET1.M93"},
        // Outside KPW too: the filing would take it away with the set.
        {"ParameterMemberAloneAnsweredNo", "93", [this] {
             cartella.write(Ecu + QStringLiteral("/SET1.M93"), "x");
             Rispondo(shell::Risposta::No);
         }, nullptr, "SET1.M93"},
        {"WholeSetAnsweredNo", "93", [this] {
             for (const char *membro : {"/SET1.F93", "/SET1.M93", "/SET1.A93"})
                 cartella.write(Ecu + QLatin1String(membro), "x");
             Rispondo(shell::Risposta::No);
         }, nullptr, "SET1.F93, SET1.M93, SET1.A93"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Edizione(QString::fromLatin1(c.edizione));
        QDir(cartella.file(Ecu)).removeRecursively();
        QDir().mkpath(cartella.file(Ecu));
        delete schermo.data();
        domande.clear();
        Rispondo(shell::Risposta::Si);
        Apro();
        Scelgo(QStringLiteral("SET1"));
        c.prima();
        const auto set = Set();
        richieste.clear();
        schermo->SalvaClick();
        if (c.chiave) {
            QString atteso = Up(c.chiave);
            if (c.campo >= 0)
                atteso = atteso.arg(Up(QStringLiteral("LABSF.%1").arg(c.campo).toLatin1().constData()), QLatin1String(c.rifiutato));
            EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso);
            EXPECT_TRUE(domande.empty());
        } else {
            // The question names the set it would replace and each of its files, and No has the
            // focus.
            ASSERT_EQ(domande.size(), 1u);
            // With the platform's separator.
            EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SOSTITUISCOSET")
                                            .arg(QDir::toNativeSeparators(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET1")),
                                                 QLatin1String(c.presenti)));
            EXPECT_EQ(domande[0].titolo, Testo("SEGNALAZIONI", "TITOLO_1"));
            EXPECT_EQ(domande[0].predefinito, 1);
        }
        EXPECT_FALSE(schermo->LetturaInCorso());
        EXPECT_TRUE(schermo->Salva.Enabled());
        ASSERT_TRUE(Avanzo([this] { return Conto(QByteArray("\x21\xA7", 2)) >= 2; }, 200));
        EXPECT_EQ(Conto(QByteArray("\x21\xF0", 2)) + Conto(Comando), 0);
        EXPECT_EQ(Set(), set);
        EXPECT_TRUE(shell::stato().DatiLetti);
        EXPECT_TRUE(files::stato().FileSalvaOnline.isEmpty()) << "a set not filed is not proposed by the save screens";
    }
    // The engine state alone, or bit 0 alone, lets the read start.
    Edizione(QStringLiteral("93"));
    delete schermo.data();
    Apro();
    Scelgo(QStringLiteral("SET2"));
    Stato(1, 0);
    schermo->SalvaClick();
    EXPECT_TRUE(schermo->LetturaInCorso());
    ASSERT_TRUE(Avanzo([this] { return Conto(PrimaLettura) == 1; }, 200));
}

TEST_F(SchermoUpLoad, SilenceMidRead_TheOldSetWhole_NoResumptionAfterTheReconnection)
{
    struct Caso
    {
        const char *nome;
        const char *edizione;
        QByteArray muto;   // the request left without answer (its first occurrence)
        int occorrenza;
    };
    const Caso casi[] = {
        {"ParameterBlock", "93", QByteArray("\x21\xF0", 2), 5},
        {"MapRow", "93", QByteArray("\x21\xBC", 2), 20},
        {"TheCommand", "TKR", Comando, 1},
        {"ParameterBlockAfterTheCommand", "TKR", QByteArray("\x21\xF0", 2), 3},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Edizione(QString::fromLatin1(c.edizione));
        profilo = QString::fromLatin1(c.edizione) == QStringLiteral("TKR") ? QStringLiteral("tkr") : QStringLiteral("principale");
        delete schermo.data();
        SetVecchio();
        const auto vecchio = Set();
        Apro();
        Scelgo(QStringLiteral("SET1"));
        richieste.clear();
        int visti = 0;
        muta = [&](const QByteArray &r) { return r.startsWith(c.muto) && ++visti == c.occorrenza; };
        schermo->SalvaClick();
        ASSERT_EQ(domande.size(), 1u) << "the existing set asked";
        domande.clear();
        ASSERT_TRUE(Avanzo([] { return !kline::stato().Collegato; }));
        EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.11").arg(Testo("INTERRUZIONI", "MOTIVO.SILENZIO")));
        EXPECT_FALSE(schermo->BarraPercentuale.isVisibleTo(schermo));
        EXPECT_FALSE(schermo->LetturaInCorso());
        EXPECT_TRUE(schermo->Salva.Enabled());
        EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
        const int letture = Conto(QByteArray("\x21\xF0", 2)), comandi = Conto(Comando);
        ASSERT_TRUE(Avanzo([] { return kline::stato().Collegato; }));
        ASSERT_TRUE(Avanzo([this] { return Conto(QByteArray("\x21\xA7", 2)) >= 3; }, 400));
        EXPECT_EQ(Conto(QByteArray("\x21\xF0", 2)), letture) << "the read is not resumed";
        EXPECT_EQ(Conto(Comando), comandi) << "the command does not go again";
        EXPECT_FALSE(schermo->Converto.Enabled());
        EXPECT_EQ(Set(), vecchio);
        EXPECT_FALSE(shell::stato().DatiLetti);
        EXPECT_FALSE(shell::stato().MappeLette);
        muta = nullptr;
        QDir(cartella.file(Ecu)).removeRecursively();
        QDir().mkpath(cartella.file(Ecu));
    }
}

TEST_F(SchermoUpLoad, NegativeAnswer_CodeMinusOne_SendingAllowed_TheOldSetWhole)
{
    SetVecchio();
    const auto vecchio = Set();
    Apro();
    Scelgo(QStringLiteral("SET1"));
    int visti = 0;
    rifiuto = [&](const QByteArray &r) { return r.startsWith("\x21\xF0") && ++visti == 3; };
    schermo->SalvaClick();
    ASSERT_TRUE(Avanzo([&] { return visti >= 3 && kline::stato().PossoInviare; }));
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    // The ECU's reason and its code, as the save screen gives them.
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.10").arg(kline::TestoRispostaNegativa(0x31)));
    EXPECT_TRUE(schermo->Segnalazione1.Caption().contains(QStringLiteral("31H"))) << schermo->Segnalazione1.Caption().toStdString();
    EXPECT_EQ(schermo->BarraPercentuale.Value(), 0);
    EXPECT_FALSE(schermo->BarraPercentuale.Enabled());
    EXPECT_FALSE(schermo->LetturaInCorso());
    EXPECT_TRUE(schermo->Salva.Enabled());
    ASSERT_TRUE(Avanzo([this] { return Conto(QByteArray("\x21\xA7", 2)) >= 2; }, 200));
    EXPECT_EQ(Conto(QByteArray("\x21\xF0", 2)), 3);
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(Set(), vecchio);
}

// Esc during the read stops it and says so: the screen stays with the stop's text, the
// archive untouched and the save screens' last folder and name as before; a late answer
// leaves the working files alone; Esc again leaves.
TEST_F(SchermoUpLoad, EscDuringTheRead_StopsItAndSaysNothingWasFiled_ALateAnswerLeavesTheWorkingFilesAlone)
{
    SetVecchio();
    const auto vecchio = Set();
    files::stato().PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    files::stato().FileSalvaOnline = QStringLiteral("SET1");
    Apro();
    Scelgo(QStringLiteral("NUOVO"));
    QByteArray trattenuta;
    int visti = 0;
    muta = [&](const QByteArray &r) {
        if (!r.startsWith("\x21\xF0") || ++visti != 3)
            return false;
        trattenuta = *memoria.Servo(r);
        return true;
    };
    schermo->SalvaClick();
    ASSERT_TRUE(Avanzo([&] { return !trattenuta.isEmpty(); }));
    const QByteArray parziale = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    EXPECT_EQ(parziale.size(), 2 * 50 * 8);
    int tasto = platform::key::Escape;
    schermo->KeyDown(tasto, 0);
    EXPECT_EQ(tasto, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(schermo);
    EXPECT_TRUE(schermo->isVisible());
    EXPECT_FALSE(schermo->LetturaInCorso());
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.9"));
    EXPECT_EQ(schermo->Segnalazione1.ForeColor(), platform::colour::Red);
    EXPECT_FALSE(schermo->BarraPercentuale.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->Salva.Enabled());
    EXPECT_EQ(files::stato().PercorsoSalvaOnline, QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    EXPECT_EQ(files::stato().FileSalvaOnline, QStringLiteral("SET1")) << "the name never filed is not proposed";
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_FALSE(kline::stato().TimeOutReq.enabled());
    linea->porta.inject(kline::CreoTramaRisposta(trattenuta, kline::stato().Parametri.Code_adresse));
    ASSERT_TRUE(Avanzo([this] { return Conto(QByteArray("\x3E", 1)) + Conto(QByteArray("\x21\xA7", 2)) >= 2; }, 400));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parziale);
    EXPECT_EQ(Conto(QByteArray("\x21\xF0", 2)), 3);
    EXPECT_FALSE(schermo->Converto.Enabled());
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_FALSE(shell::stato().DatiLetti);
    EXPECT_TRUE(Set() == vecchio);
    EXPECT_FALSE(QFileInfo::exists(Base("NUOVO") + shell::edizione().EstImmagine));
    // Esc again leaves.
    tasto = platform::key::Escape;
    schermo->KeyDown(tasto, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(schermo);
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::MenuPrincipale);
}

// The read whole, the disk refusing the set's files: the text says the read was fine, names
// the folder and gives the disk's reason, rather than a read that failed; whichever member
// the disk refuses (the maps copied first, or the image made after them).
TEST_F(SchermoUpLoad, FilingTheDiskRefuses_IsToldWithTheFolderAndTheReason)
{
    struct Caso
    {
        const char *nome;
        rlim_t limite;   // bytes a file may take
    };
    const Caso casi[] = {{"TheMapsRefused", 64}, {"TheImageRefused", 10000}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        SetVecchio();
        const auto vecchio = Set();
        Apro();
        Scelgo(QStringLiteral("SET1"));
        ASSERT_TRUE(LeggoTutto());
        {
            const testsupport::LimiteFile pieno(c.limite);
            ASSERT_TRUE(schermo->Converto.elapse());
        }
        const QString atteso = Up("SEGNALAZIONE1.8").arg(QDir::toNativeSeparators(cartella.file(Ecu)))
                               + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(EFBIG)) + u')';
        EXPECT_EQ(schermo->Segnalazione1.Caption().toStdString(), atteso.toStdString());
        EXPECT_TRUE(schermo->Salva.Enabled());
        EXPECT_TRUE(Set() == vecchio) << "the old set whole";
        delete schermo.data();
    }
}

// The keys of the buttons: Alt+S with the focus in the name box presses Save (the read
// starts) instead of typing into the name. The window is the active one, as the installer's.
TEST_F(SchermoUpLoad, AltSWithTheFocusInTheNamePressesSave)
{
    Apro();
    schermo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    Scelgo(QStringLiteral("SET1"));
    schermo->NomeOrbMod.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&schermo->NomeOrbMod, Qt::Key_S, Qt::AltModifier);
    // The button presses itself as a click shown on the screen: the read starts when the
    // button comes up again, and disables it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !schermo->Salva.isEnabled(); }, 2000));
    EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("SET1"));
    ASSERT_TRUE(Avanzo([this] { return schermo->Converto.Enabled(); }));
    EXPECT_EQ(Conto(PrimaLettura), 1);
}

// A working file spoilt between the read and the filing (the parameters cut to a line, the
// maps with a digit changed or cut short): nothing is filed, the screen names the file and
// what is wrong with it, and the old set stays whole.
TEST_F(SchermoUpLoad, FailedFiling_TheOldSetWhole_TheChoiceBack)
{
    struct Caso
    {
        const char *nome, *file;
        std::function<QByteArray(QByteArray)> danno;
    };
    const Caso casi[] = {
        {"TheParametersCut", "ORBMAPPA.TMP", [](QByteArray) { return QByteArray("guasto\r\n"); }},
        {"AMapDigitChanged", "MAPPA.TMP", [](QByteArray t) {
             const qsizetype i = t.indexOf('\n', 4000) + 4;
             t[i] = t[i] == '9' ? '1' : '9';
             return t;
         }},
        {"TheMapsCut", "MAPPA.TMP", [](QByteArray t) { return t.left(t.size() - 80); }},
        {"AParameterLineTwice", "ORBMAPPA.TMP", [](QByteArray t) { return t.insert(1561 * 8, t.mid(1561 * 8, 8)); }},
        {"AMapLineWithoutItsCR", "MAPPA.TMP", [](QByteArray t) { return t.remove(5 * 8 - 2, 1); }},
    };
    SetVecchio();
    const auto vecchio = Set();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        delete schermo.data();
        Apro();
        Scelgo(QStringLiteral("SET1"));
        ASSERT_TRUE(LeggoTutto());
        const QString lavoro = cartella.file(QLatin1String(c.file));
        cartella.write(QLatin1String(c.file), c.danno(cartella.read(QLatin1String(c.file))));
        const std::optional<files::DannoSet> danno =
            QLatin1String(c.file) == QLatin1String("MAPPA.TMP") ? files::ControlloMappe(lavoro)
                                                         : files::ControlloParametri(lavoro, files::OrigineParametri::LetturaEcu);
        ASSERT_TRUE(danno);
        ASSERT_TRUE(schermo->Converto.elapse());
        EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.12").arg(files::TestoDanno(*danno)));
        EXPECT_TRUE(schermo->Segnalazione1.Caption().contains(shell::PercorsoMostrato(lavoro))) << "the file named";
        EXPECT_EQ(Set(), vecchio);
        EXPECT_FALSE(shell::stato().DatiLetti);
        EXPECT_FALSE(shell::stato().MappeLette);
        EXPECT_TRUE(schermo->Salva.Enabled());
        EXPECT_FALSE(schermo->BarraPercentuale.isVisibleTo(schermo));
        EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("SET1")) << "nothing filed: the name stays";
        const QStringList resti = QDir(cartella.file(Ecu)).entryList({QStringLiteral("*NUOVO*")}, QDir::Files);
        EXPECT_TRUE(resti.isEmpty()) << resti.join(u' ').toStdString();
    }
}

// Whatever ends the read without filing the set - the ECU refusing a block, the ECU falling
// silent, the disk refusing the files, a working file spoilt, Esc, a refusal before the read -
// the brand, model, ECU and name the installer typed stay in their boxes, the fuel folder
// chosen and the tree at the folder: Save tries the same set again. A click on a folder of the
// tree, or a box left, keeps the name typed; a set filed empties the choice.
TEST_F(SchermoUpLoad, AfterEveryRefusal_TheChoiceTypedStays_AClickOnAFolderKeepsTheName)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> guasto;      // laid before Save
        std::function<void()> dopoSalva;   // what ends the read
    };
    const auto fineLettura = [this] { ASSERT_TRUE(Avanzo([this] { return !schermo->LetturaInCorso(); })); };
    const Caso casi[] = {
        {"TheEcuRefusesABlock", [this] {
             int visti = 0;
             rifiuto = [visti](const QByteArray &r) mutable { return r.startsWith("\x21\xF0") && ++visti == 3; };
         }, fineLettura},
        {"TheEcuFallsSilent", [this] {
             int visti = 0;
             muta = [visti](const QByteArray &r) mutable { return r.startsWith("\x21\xBC") && ++visti == 5; };
         }, [this] {
             ASSERT_TRUE(Avanzo([this] { return !schermo->LetturaInCorso(); }));
             ASSERT_TRUE(Avanzo([] { return kline::stato().Collegato && kline::stato().PossoInviare; }));
         }},
        {"TheDiskRefusesTheFiles", [] {}, [this] {
             ASSERT_TRUE(Avanzo([this] { return schermo->Converto.Enabled(); }));
             const testsupport::LimiteFile pieno(64);
             ASSERT_TRUE(schermo->Converto.elapse());
         }},
        {"AWorkingFileSpoilt", [] {}, [this] {
             ASSERT_TRUE(Avanzo([this] { return schermo->Converto.Enabled(); }));
             cartella.write(QStringLiteral("ORBMAPPA.TMP"), "guasto\r\n");
             ASSERT_TRUE(schermo->Converto.elapse());
         }},
        {"EscDuringTheRead", [] {}, [this] {
             ASSERT_TRUE(Avanzo([this] { return Conto(QByteArray("\x21\xF0", 2)) >= 2; }));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             EXPECT_FALSE(schermo->LetturaInCorso());
         }},
        {"TheEngineStateRefusesTheRead", [this] { Stato(1, 1); }, [this] {
             EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.2"));
         }},
    };
    const QStringList digitati = {QStringLiteral("OPEL"), QStringLiteral("CORSA"), QStringLiteral("ECU7"), QStringLiteral("CLIENTE")};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        delete schermo.data();
        rifiuto = nullptr;
        muta = nullptr;
        QDir(cartella.file(QStringLiteral("USER_MAPS/LPG/OPEL"))).removeRecursively();
        Apro();
        schermo->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
        Clicco(QStringLiteral("USER_MAPS\\LPG"));
        platform::TextBox *caselle[] = {&schermo->NomeMarca, &schermo->NomeModello, &schermo->NomeCentralina, &schermo->NomeOrbMod};
        // Typed in the boxes, Enter moving on from each.
        schermo->NomeMarca.setFocus(Qt::OtherFocusReason);
        for (const QString &nome : digitati) {
            QTest::keyClicks(QApplication::focusWidget(), nome);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(caselle[i]->Text(), digitati[i]);
        c.guasto();
        richieste.clear();
        schermo->SalvaClick();
        c.dopoSalva();
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(schermo->LetturaInCorso());
        EXPECT_TRUE(schermo->Salva.Enabled());
        EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/OPEL/CORSA/ECU7/CLIENTE.F93"))));
        // Nothing filed makes no folder: neither the read refused nor the filing refused leaves
        // an empty one in the archive.
        EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/OPEL"))));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(caselle[i]->Text(), digitati[i]) << caselle[i]->objectName().toStdString();
        EXPECT_EQ(schermo->PercorsoBase(), QStringLiteral("USER_MAPS\\LPG"));
        // The tree still at the choice: the fuel folder clicked.
        const QString selezionato = schermo->LMappe.selectedKey();
        EXPECT_FALSE(selezionato.isEmpty());
        EXPECT_TRUE(selezionato == provaarchivio::ChiaveNodo(schermo->LMappe, QStringLiteral("USER_MAPS\\LPG"))
                    || selezionato == provaarchivio::ChiaveNodo(schermo->LMappe, QStringLiteral("USER_MAPS\\LPG\\OPEL\\CORSA\\ECU7")))
            << schermo->LMappe.fullPath(selezionato).toStdString();
        // Save again reads the same set.
        rifiuto = nullptr;
        muta = nullptr;
        Stato(0, 0);
        ASSERT_TRUE(LeggoTutto());
        ASSERT_TRUE(schermo->Converto.elapse());
        EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.4"));
        EXPECT_TRUE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/OPEL/CORSA/ECU7/CLIENTE.F93"))));
        // Filed: the choice emptied.
        for (platform::TextBox *t : caselle)
            EXPECT_TRUE(t->Text().isEmpty()) << t->objectName().toStdString();
    }

    // A click on a folder, at any level, and a box left keep the name typed; a name the
    // program proposed (the last one saved at its folder) goes as before.
    delete schermo.data();
    Apro();
    Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    schermo->NomeOrbMod.setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(&schermo->NomeOrbMod, QStringLiteral("MIO"));
    for (const char *percorso : {"USER_MAPS\\LPG", "USER_MAPS\\LPG\\FIAT", "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", "USER_MAPS"}) {
        SCOPED_TRACE(percorso);
        schermo->LMappe.NodeClick(provaarchivio::ChiaveNodo(schermo->LMappe, QString::fromLatin1(percorso)));
        EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("MIO"));
    }
    Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO"));
    schermo->NomeMarca.setText(QStringLiteral("ALTRA"));
    schermo->NomeMarca.LostFocus();
    EXPECT_TRUE(schermo->NomeModello.Text().isEmpty());
    EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("MIO"));
}

TEST_F(SchermoUpLoad, NodeClicksAndLeavingTheBoxes)
{
    QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/PIU")));
    cartella.write(Ecu + QStringLiteral("/B.F93"), "x");
    cartella.write(Ecu + QStringLiteral("/A.F93"), "x");
    cartella.write(Ecu + QStringLiteral("/A.A93"), "x");
    files::stato().PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1");
    files::stato().FileSalvaOnline = QStringLiteral("ULTIMO");
    struct Caso
    {
        const char *nome;
        std::function<void()> azione;
        const char *base, *marca, *modello, *centralina, *file;
        int elenco;
    };
    const auto lascio = [this](platform::TextBox screens::UpLoad::*casella, const char *testo) {
        return [this, casella, testo] {
            Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
            (schermo->*casella).setText(QString::fromLatin1(testo));
            (schermo->*casella).LostFocus();
        };
    };
    const Caso casi[] = {
        {"Root", [this] { Clicco(QStringLiteral("USER_MAPS")); }, "", "", "", "", "", 0},
        {"Fuel", [this] { Clicco(QStringLiteral("USER_MAPS\\LPG")); }, "USER_MAPS\\LPG", "", "", "", "", 0},
        {"Brand", [this] { Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT")); }, "USER_MAPS\\LPG", "FIAT", "", "", "", 0},
        {"Model", [this] { Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO")); }, "USER_MAPS\\LPG", "FIAT", "PUNTO", "", "", 0},
        {"EcuLastSaved", [this] { Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1")); }, "USER_MAPS\\LPG", "FIAT", "PUNTO", "ECU1", "ULTIMO", 2},
        {"DeeperThanTheEcu", [this] { Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1\\PIU")); }, "USER_MAPS\\LPG", "FIAT", "PUNTO", "ECU1", "ULTIMO", 2},
        {"LeavingTheBrand", lascio(&screens::UpLoad::NomeMarca, " OPEL "), "USER_MAPS\\LPG", "OPEL", "", "", "", 0},
        {"LeavingTheModel", lascio(&screens::UpLoad::NomeModello, "CORSA"), "USER_MAPS\\LPG", "FIAT", "CORSA", "", "", 0},
        {"LeavingTheEcuOfAFolderThatIs", lascio(&screens::UpLoad::NomeCentralina, "ECU1"), "USER_MAPS\\LPG", "FIAT", "PUNTO", "ECU1", "ULTIMO", 2},
        {"LeavingTheEcuOfNoFolder", lascio(&screens::UpLoad::NomeCentralina, "ECU9"), "USER_MAPS\\LPG", "FIAT", "PUNTO", "ECU9", "ULTIMO", 0},
        {"LeavingTheEcuWithABrandButNoModel", [this] {
             Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT"));
             schermo->NomeCentralina.setText(QStringLiteral("ECU1"));
             schermo->NomeCentralina.LostFocus();
         }, "USER_MAPS\\LPG", "", "", "", "", 0},
    };
    Apro();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.azione();
        EXPECT_EQ(schermo->PercorsoBase(), QString::fromLatin1(c.base));
        EXPECT_EQ(schermo->NomeMarca.Text(), QString::fromLatin1(c.marca));
        EXPECT_EQ(schermo->NomeModello.Text(), QString::fromLatin1(c.modello));
        EXPECT_EQ(schermo->NomeCentralina.Text(), QString::fromLatin1(c.centralina));
        EXPECT_EQ(schermo->NomeOrbMod.Text(), QString::fromLatin1(c.file));
        EXPECT_EQ(schermo->ListaOVQ1.ListCount(), c.elenco);
        if (c.elenco == 2) {
            EXPECT_EQ(schermo->ListaOVQ1.List(0), QStringLiteral("A"));
        }
    }
    // The list's double click names the set; typed separators are refused.
    Clicco(QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"));
    schermo->ListaOVQ1.setListIndex(1);
    schermo->ListaOVQ1.DblClick();
    EXPECT_EQ(schermo->NomeOrbMod.Text(), QStringLiteral("B"));
    for (int carattere : {int(','), int('.'), int('\\'), int('/')}) {
        int tasto = carattere;
        schermo->NomeMarca.KeyPress(tasto);
        EXPECT_EQ(tasto, 0) << char(carattere);
    }
    // Entering a box with no fuel folder chosen hints at it; the tree taking the focus clears it.
    Clicco(QStringLiteral("USER_MAPS"));
    schermo->NomeMarca.GotFocus();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Up("SEGNALAZIONE1.0"));
    schermo->LMappe.GotFocus();
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
}

TEST_F(SchermoUpLoad, Layout_BothLanguages_WithoutDefects)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        provaschermi::Lingua(cartella, QString::fromLatin1(lingua));
        delete schermo.data();
        Apro();
        for (const QSize &dimensione : {QSize(1000, 700), QSize(1010, 600), QSize(1270, 900)}) {
            schermo->resize(dimensione);
            const QStringList difetti = provaschermi::DifettiDisposizione(*schermo);
            EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
            // Esci centred at the bottom, Salva to its right, the list on the tree's right edge.
            EXPECT_NEAR(schermo->Esci.x() + schermo->Esci.width() / 2, schermo->width() / 2, 2);
            EXPECT_GT(schermo->Salva.x(), schermo->Esci.x() + schermo->Esci.width());
            EXPECT_EQ(schermo->ListaOVQ1.x() + schermo->ListaOVQ1.width(), schermo->LMappe.x() + schermo->LMappe.width());
            EXPECT_EQ(schermo->NomeMarca.x() > schermo->LMappe.x(), true);
            EXPECT_EQ(schermo->LabSF(0).x(), schermo->LMappe.x());
        }
    }
}

// Entering a box once a fuel folder is chosen takes the hint away, and only the hint: a
// refusal worded as the hint (a language file that gives both the same text) stays, and the
// hint said again by an incomplete choice goes as the hint does.
TEST_F(SchermoUpLoad, EnteringABoxTakesOnlyTheHintAway_ARefusalWordedAsTheHintStays)
{
    const QString hint = Up("SEGNALAZIONE1.0");
    const QString nome = QStringLiteral("UGUALI");
    const platform::ProfileFile lingua(shell::PercorsoProgramma(nome + QStringLiteral(".L93")));
    QFile::remove(lingua.path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), lingua.path()));
    ASSERT_TRUE(lingua.writeString(QStringLiteral("UpLoad"), QStringLiteral("SEGNALAZIONE1.2"), hint));
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA"), nome));
    shell::ScelgoLingua();
    ASSERT_EQ(Up("SEGNALAZIONE1.2"), hint);
    struct Caso
    {
        const char *nome;
        bool motoreAcceso;   // Save refused by the engine state; otherwise the choice incomplete
        bool resta;
    };
    const Caso casi[] = {{"the engine-state refusal", true, true}, {"the incomplete choice", false, false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        delete schermo.data();
        Apro();
        if (c.motoreAcceso) {
            Stato(1, 1);
            Scelgo(QStringLiteral("CLIENTE"));
        } else {
            Clicco(QStringLiteral("USER_MAPS\\LPG"));
        }
        schermo->SalvaClick();
        ASSERT_EQ(schermo->Segnalazione1.Caption(), hint);
        schermo->NomeMarca.GotFocus();
        EXPECT_EQ(schermo->Segnalazione1.Caption(), c.resta ? hint : QString());
    }
}
