/*
 * Prepares the start calibration files and runs the guided screen against a simulated ECU on a
 * fake clock. The free functions build the images, maps and software and ScrivoAvvio places them
 * in the program folder; the Banco constructor then registers handlers and screens and brings the
 * link up. A test calls Apro before Invio or Tasto, because these act on the screen that Apro
 * stores in t. Link, programming and shell states are shared by the process, so the constructor
 * resets what it uses and the destructor puts it back, and two Banco objects must not live at
 * once.
 */
#include "AmbienteTunnel.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/forms/Pointer.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "screens/programming/FineTunnel.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace provatunnel {

namespace {

void Scrivo(const testsupport::TempFolder &cartella, const QString &percorso, const QByteArray &testo)
{
    cartella.write(QString(percorso).replace(u'\\', u'/'), testo);
}

} // namespace

// A family of 5 characters gives an identifier of 11, such as V93AA024001; MappaAvvio depends on
// that length.
QString Standard(const QString &famiglia)
{
    return famiglia + QStringLiteral("024001");
}

QString Versione25(const QString &famiglia)
{
    return famiglia + QStringLiteral("025001");
}

QStringList ImmagineAvvio(const QString &identificativo, const QByteArray &codice)
{
    QByteArray primo = codice + identificativo.toLatin1() + QByteArray(1, '\0');
    primo += supporto::Sequenza(84 - int(primo.size()), 0x20);
    QStringList righe{supporto::Record('0', 0, QByteArray("START")), supporto::S2(0xE0000, primo)};
    // The rest of the parameter area, to 0xE1865 as every writer writes it.
    for (std::uint32_t a = 0xE0054; a <= 0xE1865; a += 84)
        righe << supporto::S2(a, supporto::Sequenza(int(std::min<std::uint32_t>(84, 0xE1866 - a)), std::uint8_t(a & 0x7F)));
    righe << QStringLiteral("S804000000FB");
    return righe;
}

std::vector<std::int32_t> MappaAvvio(const QString &identificativo)
{
    std::vector<std::int32_t> r(ecu::images::RecordFileMappa);
    // Here n is the record number, counted from 1, and n - 1 its index. Records before
    // PrimaRigaStati run from -500 to 2499, so negative values occur too: record 1 starts as 37 -
    // 500 = -463 and record 100 as 700 - 500 = 200. From PrimaRigaStati on the values stay within
    // 0 to 7.
    for (int n = 1; n <= ecu::images::RecordFileMappa; ++n)
        r[std::size_t(n - 1)] = n < ecu::FileMappe::PrimaRigaStati ? (n * 37) % 3000 - 500 : n % 8;
    r[ecu::FileMappe::RigaTipo - 1] = 0;
    // The loop reads characters 0 to 11, so the identifier must have at least 11; the blank
    // supplies the twelfth. A final "1" and the blank give 49 * 256 + 32 = 12576.
    const QByteArray nome = identificativo.toLatin1() + ' ';
    for (int i = 0; i < 6; ++i)
        r[std::size_t(ecu::FileMappe::PrimaRigaNome - 1 + i)] = std::uint8_t(nome[2 * i]) * 256 + std::uint8_t(nome[2 * i + 1]);
    // Replaces the filling value of record 1 and has to come after the type and name records are
    // set.
    r[0] = ecu::images::ChecksumMappa(r);
    return r;
}

QByteArray TestoMappa(const std::vector<std::int32_t> &record)
{
    // The records carry no number of their own in the text, so their order is all that tells them
    // apart.
    QByteArray t("*START MAP\r\n");
    for (std::int32_t v : record)
        t += ecu::FormaStandard(v) + "\r\n";
    return t;
}

QStringList SoftwareAvvio(const QString &identificativo)
{
    // The 0x4000 blank bytes bring the program bytes from 0xE0000 to 0xE4000, just past the
    // parameters.
    return supporto::SoftwareIntero(identificativo, QByteArray(0x4000, char(0xFF)) + supporto::Sequenza(64, 0x30));
}

QString Cartella(const char *carburante, const char *chiave)
{
    // Cartella("LPG") gives START_MAPS/LPG/QN231002/STANDARD/, with the final slash so that a file
    // name can be appended directly.
    return QStringLiteral("START_MAPS/%1/%2/%3/").arg(QLatin1String(carburante), QLatin1String(Sezione), QLatin1String(chiave));
}

void ScrivoAvvio(const testsupport::TempFolder &cartella, const QString &famiglia)
{
    const shell::Edizione &e = shell::edizione();
    const QString standard = Standard(famiglia), altra = Versione25(famiglia);
    // Both branches get the same file names, which lets one products list serve the ordinary and
    // the LIQUID files.
    for (const char *sotto : {"", "LIQUID\\"}) {
        const QString software = QStringLiteral("SOFTWARE\\") + QLatin1String(sotto);
        Scrivo(cartella, software + QStringLiteral("SWSTD.S19"), supporto::Testo(SoftwareAvvio(standard)));
        Scrivo(cartella, software + QStringLiteral("SW25.S19"), supporto::Testo(SoftwareAvvio(altra)));
        Scrivo(cartella, software + QStringLiteral("NONAME.S19"), supporto::Testo({supporto::S2(0xE4000, supporto::Sequenza(8))}));
    }
    // VERSIONE_2 and VERSIONE_3 get no start files below. Seen from SOFTWARE\LIQUID, the path of
    // VERSIONE_3 leads to a file that does exist, so only a check of the name itself can turn it
    // down there.
    const QStringList prodotti{QStringLiteral("[%1]").arg(QLatin1String(Sezione)), QStringLiteral("STANDARD=SWSTD.S19"),
                               QStringLiteral("VERSIONE_1=SW25.S19"), QStringLiteral("VERSIONE_2=NONAME.S19"),
                               QStringLiteral("VERSIONE_3=..\\SW25.S19")};
    for (const QString &nome : {e.FileProdotti, QStringLiteral("PRODOTTI_93_LIQUID.INI"), QStringLiteral("PRODOTTI_93M_LIQUID.INI")})
        Scrivo(cartella, nome, supporto::Testo(prodotti));
    for (const char *carburante : {"LPG", "CNG", "LIQUID"}) {
        // Three fuels by two keys make six folders, each with an image and a map that carry the
        // same identifier as the software of that key.
        for (const auto &[chiave, id] : {std::pair{"STANDARD", standard}, std::pair{"VERSIONE_1", altra}}) {
            const QString c = Cartella(carburante, chiave);
            Scrivo(cartella, c + QStringLiteral("START") + e.EstImmagine, supporto::Testo(ImmagineAvvio(id)));
            Scrivo(cartella, c + QStringLiteral("START") + e.EstMappe, TestoMappa(MappaAvvio(id)));
        }
    }
}

void CopioTesti(const testsupport::TempFolder &cartella, const char *lingua)
{
    QFile testi(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QStringLiteral(".L93"));
    ASSERT_TRUE(testi.open(QIODevice::ReadOnly));
    cartella.write(QLatin1String(lingua) + QStringLiteral(".L93"), testi.readAll());
    // Sets the language directly in the shell state, without the settings file; it is not reached
    // when the file cannot be opened.
    shell::stato().Lingua = QString::fromLatin1(lingua);
}

// The bridge is built from ambiente and ecu, so those two must stay declared before ponte in the
// class.
Banco::Banco(const QString &edizione, const ecusim::ProfiloEcu &profilo, const QString &famiglia, const char *lingua)
    : ambiente(edizione), ecu(profilo), ponte(ambiente, ecu)
{
    CopioTesti(ambiente.cartella, lingua);
    ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
    // The same hexadecimal digits as in the settings file written just above; the two have to be
    // changed together.
    ecu.chiaveAccesso = 0x12345678;
    impianto.memoria = ecu.memoriaCondivisa();   // the breakpoints are the ECU's map memory
    // The lambda keeps this object's address, so a Banco must stay where it was built.
    ecu.aggiungoServizio(0x3B, 0xB4, [this](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
    ScrivoAvvio(ambiente.cartella, famiglia);
    ecu::statoProgrammazione().reset();
    ecu::statoLettura().reset();
    ecu::CollegoAlLink();
    // The dispatcher is emptied before the registrations that follow; emptied after them, it would
    // lose the handlers just registered.
    ecu::AzzeroBracci();
    ecu::RegistroBracciProgrammazione();
    ecu::RegistroBracciBlocchi();
    ecu::images::RegistroInvioMappa();
    programming::RegistroTrasferimento();
    programming::RegistroRoutine();
    shell::AzzeroRegistroVideate();
    // Plain forms stand for the menu and the next step: the tests only need to see by name which
    // screen is in front.
    for (const char *nome : {shell::NomeMenuPrincipale, "T_Impianto"})
        shell::RegistroVideata(QString::fromLatin1(nome), [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
    screens::RegistroInizioTunnel();
    screens::RegistroFineTunnel();
    // Each question is counted, its text kept, and the answer is 6 every time, so a run never
    // waits for a user.
    shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
        ++domande;
        testi << testo;
        return 6;
    });
    kline::AvvioCollegamento();
    ponte.avanzo(1500);
    // EXPECT is used because ASSERT, which returns from the function, cannot be used in a
    // constructor.
    EXPECT_TRUE(kline::stato().Collegato);
    Avanzo(3000, [] { return kline::stato().PossoInviare; });
}

Banco::~Banco()
{
    // The message handler goes first because it captures this object. The members themselves are
    // destroyed after this body, so the bridge and the ECU still exist while the shared states are
    // reset.
    shell::prove::ImpostoVisualizzatore({});
    platform::resetPointer();
    shell::AzzeroRegistroVideate();
    // Carries out the deletions still queued by deleteLater, so that no screen of this test lives
    // on into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kline::agganci().reset();
    ecu::AzzeroBracci();
    ecu::statoProgrammazione().reset();
    ecu::statoLettura().reset();
    shell::stato().ProceduraGuidataAttiva = false;
}

screens::InizioTunnel &Banco::Apro()
{
    shell::AvvioProceduraGuidata();
    t = screens::InizioTunnelAperta();
    EXPECT_NE(t.data(), nullptr);
    t->resize(1000, 700);
    t->show();
    QApplication::setActiveWindow(t);
    return *t;
}

// The condition is looked at before each step, so one that already holds moves the clock by
// nothing. Time goes by in whole steps: 25 ms takes three, 30 ms in all. With the default
// condition the full time passes and the result is false.
bool Banco::Avanzo(int ms, const std::function<bool()> &fine)
{
    for (int passo = 0; passo < ms && !fine(); passo += 10) {
        // The line moves before the screen looks, so the screen sees what this step brought. The
        // count restarts with each call, so the first step always includes a look.
        ponte.avanzo(10);
        // The screen's look at its run, as its own timer makes it.
        if (t && passo % screens::IntervalloAvanzamento == 0)
            t->Avanzamento.Controllo.elapse();
    }
    return fine();
}

int Banco::Richieste(const char *hex) const
{
    // Counts requests whose whole payload equals the bytes, whereas RichiesteDa compares only the
    // beginning.
    return int(ecu.richieste.count(QByteArray::fromHex(hex)));
}

// Take the size of ecu.richieste before an action and pass it as da to count only what the action
// sent.
int Banco::RichiesteDa(qsizetype da, const char *inizio) const
{
    const QByteArray b = QByteArray::fromHex(inizio);
    int n = 0;
    for (qsizetype i = da; i < ecu.richieste.size(); ++i)
        n += ecu.richieste[i].startsWith(b) ? 1 : 0;
    return n;
}

bool Banco::PassoSuccessivo() const
{
    return shell::NomeVideataInFronte() == QLatin1String("T_Impianto");
}

bool Banco::Invio(int ms)
{
    t->InviaTar.Click();
    // Gives the run time to start; straight after the click the idle state tested below could
    // still hold and end the wait at once.
    Avanzo(300);
    return Avanzo(ms, [this] {
        // Tested first because the screen may be gone by now, and the idle test below uses t. A
        // result of true means that the run ended, not that it succeeded: PassoSuccessivo tells
        // that.
        if (PassoSuccessivo() || t.isNull() || shell::MenuCaricato())
            return true;
        const kline::StatoLink &s = kline::stato();
        return s.Collegato && s.PossoInviare && t->isEnabled() && s.MessaggioDifferito.Messaggio.isEmpty()
               && (s.CodiceRichiesta == -1 || s.CodiceRichiesta == 1);
    });
}

void Banco::Tasto(int codice, int maiuscole)
{
    int tasto = codice;
    t->KeyDown(tasto, maiuscole);
}

} // namespace provatunnel
