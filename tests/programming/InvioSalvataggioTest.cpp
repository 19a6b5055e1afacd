// The save's write-back run without its screen, against the simulated ECU on the fake line:
// the set filed as the save screen files it, the run started and watched as the screen does,
// what it tells (AvvisoInvio) checked with the ECU's request log and memory: the whole run to
// its end, the refusal, a refused request, and the answers lost at the access, the map writes
// and the erase.
#include "AmbienteDownload.h"

#include "ConfrontoSet.h"
#include "EcuSimulata.h"
#include "ImpiantoSimulato.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "files/SalvataggioOnline.h"
#include "files/StatoFile.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Identificazione.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "programming/InvioSalvataggio.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Videate.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace provainvio {
namespace {

using T = programming::AvvisoInvio::Tipo;
using programming::FaseInvio;

// An edition of the tool over its simulated ECU, with the refusal's first request there.
struct Modello
{
    const char *nome;
    const char *edizione;
    const char *profilo;
    const char *rifiuto;   // hexadecimal
};

const Modello Modello93{"Model93", "93", "principale", "1101"};
const Modello ModelloTkr{"Tkr", "TKR", "tkr", "3bce00"};

const QByteArray Accesso("\x27\x01", 2);

// The run over the simulated ECU of one model, with every handler of the programming group
// registered and a recording view in place of the screen; the run's link steps reach it as
// they reach the save screen's, the save screen being the one in front.
class BancoInvio : public testing::Test
{
protected:
    explicit BancoInvio(const Modello &m)
        : modello(m), ambiente(QString::fromLatin1(m.edizione)), ecu(*ecusim::Profilo(m.profilo)), ponte(ambiente, ecu),
          corsa([this](const programming::AvvisoInvio &a) { avvisi.push_back(a); }, [this] { return uscita; })
    {
        provadownload::CopioTestiInglesi(ambiente);
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
        ecu.chiaveAccesso = 0x12345678;
        impianto.memoria = ecu.memoriaCondivisa();
        ecu.aggiungoServizio(0x3B, 0xB4, [this](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
        ecu.live().statoCentralina = {0, 0, 0, 0, 0, 0};
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        files::stato().reset();
        ecu::CollegoAlLink();
        ecu::AzzeroBracci();
        ecu::RegistroBracciProgrammazione();
        ecu::images::RegistroInvioMappa();
        programming::RegistroTrasferimento();
        programming::RegistroRoutine();
        programming::ImpostoFineProgramma([this] { ++fini; });
        programming::RegistroInvioSalvataggio([this] { return &corsa; });
        ecu::ImpostoVideataProgrammazione(ecu::SchermoProgrammazione::SalvaORB, &vista);
        shell::stato().VideataAttiva = shell::CodiceVideata::SalvaORB;
        ecu::stato().DatiTempoReale[0].Stato[0] = 0;
        ambiente.cartella.write(QStringLiteral("MAPPA.TMP"), supporto::TestoMappa(supporto::MappaDiProva()));
        ambiente.cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray("000001\r\n").repeated(3123));
        kline::AvvioCollegamento();
        ponte.avanzo(1500);
    }
    ~BancoInvio() override
    {
        programming::RegistroInvioSalvataggio({});
        ecu::ImpostoVideataProgrammazione(ecu::SchermoProgrammazione::SalvaORB, nullptr);
        programming::ImpostoFineProgramma(nullptr);
        shell::stato().VideataAttiva = 0;
        ecu::AzzeroBracci();
        kline::CancelloGestori();
        kline::agganci().reset();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
    }

    // The fake clock on by 10 ms; while the run waits, its start every 200 ms as the screen's
    // PossoProg gives it.
    void Passo()
    {
        ponte.avanzo(10);
        tempo += 10;
        if (tempo % 200 == 0 && corsa.FaseCorrente() == FaseInvio::Attesa)
            corsa.AvvioInvio();
    }
    bool AvanzoFinche(const std::function<bool()> &fine, int ms)
    {
        for (int t = 0; t < ms && !fine(); t += 10)
            Passo();
        return fine();
    }
    void Avanzo(int ms)
    {
        for (int t = 0; t < ms; t += 10)
            Passo();
    }
    // The set filed as "USER_MAPS\LPG\MARCA\MODELLO\ECU\CLIENTE" with its maps, handed to the
    // run, the link free.
    void Archivio()
    {
        ASSERT_TRUE(AvanzoFinche([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 3000));
        const QString base = shell::PercorsoProgramma(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU")) + QStringLiteral("/CLIENTE");
        files::stato().PercorsoFileSalvato = base;
        const files::SalvataggioOnline esito = files::SalvoSetOnline(base, false);
        ASSERT_EQ(esito.esito, files::EsitoSalvataggioOnline::Salvato);
        ASSERT_TRUE(esito.mappaSalvata);
        prima = ecu.richieste.size();
        avvisi.clear();
        corsa.SeInvio(true);
        ASSERT_EQ(corsa.FaseCorrente(), FaseInvio::Attesa);
    }
    QString Membro(const QString &estensione) const { return files::stato().PercorsoFileSalvato + estensione; }
    // The requests since the set was handed over, the status polls and the keep-alive left out.
    QList<QByteArray> Log() const
    {
        const auto ciclica = [](const QByteArray &q) { return q == QByteArray("\x21\xA7", 2) || q == QByteArray(1, '\x3E'); };
        QList<QByteArray> r = ecu.richieste.mid(prima);
        r.removeIf(ciclica);
        return r;
    }
    bool Inviata(const QByteArray &inizio) const
    {
        const QList<QByteArray> log = Log();
        return std::any_of(log.begin(), log.end(), [&](const QByteArray &q) { return q.startsWith(inizio); });
    }
    std::vector<T> Tipi() const
    {
        std::vector<T> t;
        for (const programming::AvvisoInvio &a : avvisi)
            t.push_back(a.tipo);
        return t;
    }
    bool Detto(T tipo) const
    {
        for (const programming::AvvisoInvio &a : avvisi)
            if (a.tipo == tipo)
                return true;
        return false;
    }
    const programming::AvvisoInvio *Ultimo(T tipo) const
    {
        for (auto a = avvisi.rbegin(); a != avvisi.rend(); ++a)
            if (a->tipo == tipo)
                return &*a;
        return nullptr;
    }
    bool Finito() const { return corsa.FaseCorrente() == FaseInvio::Fine; }

    Modello modello;
    provalink::Ambiente ambiente;
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte;
    ecusim::ImpiantoSimulato impianto;
    provadownload::VideataRegistrata vista;
    std::vector<programming::AvvisoInvio> avvisi;
    programming::UscitaInvio uscita{3, QString(), false};
    programming::InvioSalvataggio corsa;
    qsizetype prima = 0;
    int tempo = 0;
    int fini = 0;
};

class InvioSalvataggio : public BancoInvio, public testing::WithParamInterface<Modello>
{
protected:
    InvioSalvataggio() : BancoInvio(GetParam()) {}
};

TEST_P(InvioSalvataggio, WholeRun_StartsWithTheAccess_EndsBackToTheMenuGroup_TheEcuHoldsTheSet)
{
    Archivio();
    const kline::StatoLink &l = kline::stato();
    bool liberoAllAccesso = false, bloccatoAllAzzeramento = false;
    ASSERT_TRUE(AvanzoFinche([&] {
        if (l.CodiceRichiesta == 600 && corsa.FaseCorrente() == FaseInvio::Corsa && !corsa.UscitaBloccata())
            liberoAllAccesso = true;
        if (l.CodiceRichiesta == 660 && corsa.UscitaBloccata())
            bloccatoAllAzzeramento = true;
        return Finito();
    }, 300000)) << "code " << l.CodiceRichiesta;
    EXPECT_TRUE(liberoAllAccesso);
    EXPECT_TRUE(bloccatoAllAzzeramento);
    EXPECT_EQ(Tipi(), (std::vector<T>{T::Partenza, T::Accesso, T::Fine}));
    EXPECT_EQ(avvisi.back().gruppo, 3);
    EXPECT_FALSE(avvisi.back().rifiutato);
    EXPECT_EQ(l.CodiceRichiesta, -1);
    const QList<QByteArray> log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.front().toHex(), Accesso.toHex());
    EXPECT_TRUE(Inviata(QByteArray::fromHex("31020E00000E3FF0")));
    EXPECT_TRUE(Inviata(ecu::RichiestaReset()));
    EXPECT_EQ(ecusim::ConfrontoSet(ecu, Membro(shell::edizione().EstImmagine), Membro(shell::edizione().EstMappe)), QString());
    EXPECT_EQ(fini, 0);
}

// Model 93 waits while the engine state is 2 or more.
class AttesaInvio : public BancoInvio
{
protected:
    AttesaInvio() : BancoInvio(Modello93) {}
};

TEST_F(AttesaInvio, TheEcuNotReady_TheWaitIsTold_TheRunStartsOnceItIs)
{
    Archivio();
    ecu::stato().DatiTempoReale[0].Stato[0] = 2;
    Avanzo(600);
    EXPECT_EQ(corsa.FaseCorrente(), FaseInvio::Attesa);
    ASSERT_FALSE(avvisi.empty());
    EXPECT_EQ(avvisi.back().tipo, T::MotoreAcceso);
    EXPECT_FALSE(Inviata(Accesso));
    EXPECT_FALSE(corsa.RifiutoConsentito());
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;
    EXPECT_TRUE(corsa.RifiutoConsentito());
    ASSERT_TRUE(AvanzoFinche([&] { return corsa.FaseCorrente() == FaseInvio::Corsa; }, 400));
    EXPECT_EQ(avvisi.back().tipo, T::Accesso);
}

TEST_P(InvioSalvataggio, Refusal_ResetsTheEcuWithoutWritingAnything_EndsWithTheRefusal)
{
    ASSERT_TRUE(AvanzoFinche([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 3000));
    prima = ecu.richieste.size();
    avvisi.clear();
    corsa.Rifiuto();
    EXPECT_EQ(corsa.FaseCorrente(), FaseInvio::Rifiuto);
    EXPECT_TRUE(files::stato().SalvataggioRifiutato);
    EXPECT_EQ(Tipi(), std::vector<T>{T::RifiutoAvviato});
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 20000)) << "code " << kline::stato().CodiceRichiesta;
    // The refusal's request first, the reset at the end of it (model 93: the reset is the
    // refusal's request).
    const QList<QByteArray> log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.front().toHex(), QByteArray(modello.rifiuto));
    EXPECT_TRUE(Inviata(ecu::RichiestaReset()));
    EXPECT_EQ(Tipi(), (std::vector<T>{T::RifiutoAvviato, T::Fine}));
    EXPECT_TRUE(avvisi.back().rifiutato);
    EXPECT_EQ(avvisi.back().gruppo, 3);
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_TRUE(ecu.memoria().scrittureConfermate.empty());
    EXPECT_TRUE(ecu.flash().Trasferiti.isEmpty());
}

TEST_P(InvioSalvataggio, RefusedErase_TellsTheStepAndTheReason_TheEcuIsResetUnder9999)
{
    ecu.aggiungoRegola({0x31, 0x02, ecusim::TipoGuasto::Negativa, 0x22});
    Archivio();
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(AvanzoFinche([&] { return Detto(T::Rifiutata); }, 60000)) << "code " << l.CodiceRichiesta;
    const programming::AvvisoInvio *rifiuto = Ultimo(T::Rifiutata);
    EXPECT_EQ(rifiuto->passo, 5);
    EXPECT_EQ(rifiuto->motivo, kline::TestoRispostaNegativa(0x22));
    EXPECT_EQ(corsa.FaseCorrente(), FaseInvio::Scelta);
    EXPECT_EQ(l.CodiceRichiesta, 9999);
    ASSERT_TRUE(AvanzoFinche([&] { return Inviata(ecu::RichiestaReset()); }, 5000));
    EXPECT_FALSE(Inviata(QByteArray(1, char(0x34))));
    EXPECT_TRUE(ecu.flash().Trasferiti.isEmpty());
}

// The end by where the screen leaves to: the switch to offline outside the guided
// installation, the guided installation's own end whatever the menu code, the menu group
// otherwise.
struct Uscita
{
    const char *nome;
    int codiceMenu;
    bool guidata;
    T fine;
};

void PrintTo(const Uscita &u, std::ostream *os)
{
    *os << u.nome;
}

class FineInvio : public BancoInvio, public testing::WithParamInterface<Uscita>
{
protected:
    FineInvio() : BancoInvio(Modello93) {}
};

TEST_P(FineInvio, RefusalEnd_IsToldByWhereTheScreenLeavesTo)
{
    const Uscita &u = GetParam();
    uscita = {u.codiceMenu, QString(), u.guidata};
    ASSERT_TRUE(AvanzoFinche([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 3000));
    avvisi.clear();
    corsa.Rifiuto();
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 20000)) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(Tipi(), (std::vector<T>{T::RifiutoAvviato, u.fine}));
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
}

INSTANTIATE_TEST_SUITE_P(Uscite, FineInvio,
                         testing::Values(Uscita{"Offline", 90, false, T::FineOffline},
                                         Uscita{"GuidedWithTheOfflineCode", 90, true, T::FineGuidata},
                                         Uscita{"Guided", 3, true, T::FineGuidata},
                                         Uscita{"MenuGroup", 2, false, T::Fine}),
                         [](const testing::TestParamInfo<Uscita> &i) { return std::string(i.param.nome); });

// An answer lost at a step of the run: the run's line emptied, then what follows by the step.
struct Silenzio
{
    const char *nome;
    int codice;             // the step whose answer is lost
    int servizio;           // its request's service and identifier, left once unanswered (0: the ECU mute until the time-out)
    int lid;
    T dopo;                 // what the run tells after the lost answer
    bool mappe;             // CorsaInterrotta at the map writes
    int codiceDopo;         // the request code the run leaves
    bool ricomincia;        // the run starts over from the access once the link is back
};

void PrintTo(const Silenzio &s, std::ostream *os)
{
    *os << s.nome;
}

class SilenzioInvio : public BancoInvio, public testing::WithParamInterface<Silenzio>
{
protected:
    SilenzioInvio() : BancoInvio(Modello93) {}
};

TEST_P(SilenzioInvio, LostAnswer_TheRunStopsOrStartsOverByItsStep)
{
    const Silenzio &s = GetParam();
    Archivio();
    const kline::StatoLink &l = kline::stato();
    if (s.servizio)
        ecu.aggiungoRegola({std::uint8_t(s.servizio), s.lid, ecusim::TipoGuasto::Silenzio});
    ASSERT_TRUE(AvanzoFinche([&] { return l.CodiceRichiesta == s.codice; }, 60000));
    ecu.muta = !s.servizio;
    // The erase's result is waited for 10 s.
    ASSERT_TRUE(AvanzoFinche([&] { return Detto(T::RispostaPersa); }, 20000));
    ASSERT_GE(avvisi.size(), 2u);
    const auto persa = std::find_if(avvisi.begin(), avvisi.end(), [](const auto &a) { return a.tipo == T::RispostaPersa; });
    ASSERT_NE(persa + 1, avvisi.end());
    EXPECT_EQ((persa + 1)->tipo, s.dopo);
    EXPECT_EQ((persa + 1)->mappe, s.mappe);
    EXPECT_EQ(l.CodiceRichiesta, s.codiceDopo);
    EXPECT_EQ(corsa.FaseCorrente(), FaseInvio::Scelta);
    EXPECT_EQ(l.CodaMessaggi.PosizioneLista, -1);
    EXPECT_FALSE(ecu::statoProgrammazione().MappeDaScrivere);
    const qsizetype dopo = Log().size();
    ecu.muta = false;
    if (s.ricomincia) {
        ASSERT_TRUE(AvanzoFinche([&] { return Detto(T::Ripartenza); }, 20000));
        ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 300000)) << "code " << l.CodiceRichiesta;
        // The first request of the run after the reconnection is the access again.
        QByteArray primaDellaCorsa;
        for (const QByteArray &q : Log().mid(dopo))
            if (primaDellaCorsa.isEmpty() && (q.startsWith("\x27") || q.startsWith("\x3B") || q.startsWith("\x31")))
                primaDellaCorsa = q;
        EXPECT_EQ(primaDellaCorsa.toHex(), Accesso.toHex());
        EXPECT_EQ(ecusim::ConfrontoSet(ecu, Membro(shell::edizione().EstImmagine), Membro(shell::edizione().EstMappe)), QString());
        return;
    }
    ASSERT_TRUE(AvanzoFinche([&] { return Detto(T::Ricollegato); }, 20000));
    Avanzo(3000);
    for (const QByteArray &q : Log().mid(dopo))
        EXPECT_FALSE(q.startsWith("\x27") || q.startsWith("\x3B") || q.startsWith("\x31") || q.startsWith("\x34"))
            << q.toHex().toStdString();
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_EQ(corsa.FaseCorrente(), FaseInvio::Scelta);
}

INSTANTIATE_TEST_SUITE_P(Passi, SilenzioInvio,
                         testing::Values(Silenzio{"AtTheAccess", 600, 0x27, 0x01, T::CorsaInterrotta, false, 600, true},
                                         Silenzio{"AtAMapWrite", 650, 0, -1, T::CorsaInterrotta, true, -1, false},
                                         Silenzio{"AtTheErase", 604, 0, -1, T::CorsaInterrotta, false, -1, false}),
                         [](const testing::TestParamInfo<Silenzio> &i) { return std::string(i.param.nome); });

// Another ECU at the reconnection after the access's answer was lost: nothing goes to it, and
// the run tells the field it differs in with its text in both ECUs, and whether the ECU the run
// began with holds no whole calibration (an earlier run lost past its erase): not when the
// earlier run erased another ECU, whose mark stays.
struct Altra
{
    const char *nome;
    QByteArray ecusim::ProfiloEcu::*campo;   // the field the ECU that answers differs in
    QByteArray valore;
    kline::CampoDiverso diverso;
    bool cancellata;                         // an earlier run lost mid-transfer, past its erase
    QByteArray dopo;                         // the serial number of the ECU the run begins with
                                             // after that one ("": the same ECU)
};

void PrintTo(const Altra &a, std::ostream *os)
{
    *os << a.nome;
}

class AltraInvio : public BancoInvio, public testing::WithParamInterface<Altra>
{
protected:
    AltraInvio() : BancoInvio(Modello93) {}
};

TEST_P(AltraInvio, NothingGoesToIt_TheRunNamesTheFieldWithBothTexts_AndTheStateOfTheEcuItBeganWith)
{
    const Altra &c = GetParam();
    Archivio();
    const kline::StatoLink &l = kline::stato();
    if (c.cancellata) {
        ASSERT_TRUE(AvanzoFinche([&] { return l.CodiceRichiesta == 620; }, 60000)) << "code " << l.CodiceRichiesta;
        ecu.muta = true;
        ASSERT_TRUE(AvanzoFinche([&] { return Detto(T::CorsaInterrotta); }, 20000));
        if (!c.dopo.isEmpty())
            ecu.profilo().matricola = c.dopo;
        ecu.muta = false;
        ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.CodiceRichiesta == -1 && Detto(T::Ricollegato); }, 30000));
        ASSERT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
        // Save again: the same set handed to the run.
        avvisi.clear();
        corsa.SeInvio(true);
    }
    const QString prima = QString::fromLatin1(ecu.profilo().*c.campo);
    ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Silenzio});
    ASSERT_TRUE(AvanzoFinche([&] { return Detto(T::RispostaPersa); }, 20000));
    ASSERT_EQ(l.CodiceRichiesta, 600);
    ecu.profilo().*c.campo = c.valore;
    const qsizetype dopo = Log().size();
    ASSERT_TRUE(AvanzoFinche([&] { return Detto(T::AltraCentralina); }, 20000)) << "code " << l.CodiceRichiesta;
    Avanzo(3000);
    const programming::AvvisoInvio *a = Ultimo(T::AltraCentralina);
    ASSERT_TRUE(a->altra);
    EXPECT_EQ(*a->altra, (kline::CentralinaDiversa{c.diverso, prima, QString::fromLatin1(c.valore)}));
    EXPECT_EQ(a->nonIntegra, c.cancellata && c.dopo.isEmpty());
    EXPECT_FALSE(Detto(T::Ripartenza));
    for (const QByteArray &q : Log().mid(dopo))
        EXPECT_FALSE(q.startsWith("\x27") || q.startsWith("\x3B") || q.startsWith("\x31") || q.startsWith("\x34"))
            << q.toHex().toStdString();
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_EQ(corsa.FaseCorrente(), FaseInvio::Scelta);
    EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, c.cancellata) << "the mark of the ECU the run began with kept";
    // The words: the field as the ECU information names it, the text of the ECU that answered,
    // then the one kept.
    const QString testo = kline::TestoAltraCentralina(*a->altra);
    EXPECT_EQ(testo, provadownload::Testo("IDENTIFICAZIONE", "ALTRACENTRALINA")
                         .arg(provadownload::Testo("VISINF", qPrintable(QStringLiteral("LABINFC.%1").arg(
                                                                c.diverso == kline::CampoDiverso::CodiceHardware ? 0
                                                                : c.diverso == kline::CampoDiverso::Matricola    ? 8
                                                                                                                 : 9))),
                              QString::fromLatin1(c.valore), prima));
}

INSTANTIATE_TEST_SUITE_P(
    Identita, AltraInvio,
    testing::Values(Altra{"SerialNumber", &ecusim::ProfiloEcu::matricola, "SN000000777", kline::CampoDiverso::Matricola, false, {}},
                    Altra{"HardwareCode", &ecusim::ProfiloEcu::codiceHardware, "QN2310020000CD",
                          kline::CampoDiverso::CodiceHardware, false, {}},
                    Altra{"Code77", &ecusim::ProfiloEcu::codice77, "C078", kline::CampoDiverso::Codice77, false, {}},
                    Altra{"SerialNumberAfterAnEraseNotWrittenBack", &ecusim::ProfiloEcu::matricola, "SN000000777",
                          kline::CampoDiverso::Matricola, true, {}},
                    Altra{"SerialNumberAfterAnotherEcusEraseNotWrittenBack", &ecusim::ProfiloEcu::matricola,
                          "SN000000777", kline::CampoDiverso::Matricola, true, "SN000000555"}),
    [](const testing::TestParamInfo<Altra> &i) { return std::string(i.param.nome); });

INSTANTIATE_TEST_SUITE_P(Modelli, InvioSalvataggio, testing::Values(Modello93, ModelloTkr),
                         [](const testing::TestParamInfo<Modello> &i) { return std::string(i.param.nome); });

} // namespace
} // namespace provainvio
