// The leaving of every tuning screen that writes on leaving, opened from the menu on the whole
// program against the simulated ECU: one control changed (on the light map, a whole run), the
// exit write refused, never answered, or refused after the ECU took the change as it was made;
// Esc, Yes. Each screen closes, its leaving's message names the set the ECU did not take and
// why, and the working files hold what the ECU holds. A working file that cannot be written
// leaves the ECU's change to the save screen, which F4 opens.
#include "BancoGuidato.h"

#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/StatoLight.h"
#include "kline/ListeSeguite.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "screens/GuastiSalvataggio.h"
#include "screens/actuators/TestAttuatori.h"
#include "screens/archive/SalvaORB.h"
#include "screens/adaptivity/Arricchim.h"
#include "screens/automapping/MappaLight.h"
#include "screens/automapping/ModiLight.h"
#include "screens/changeover/Commutazione.h"
#include "screens/changeover/Serbatoio.h"
#include "screens/installation/T_Impianto.h"
#include "screens/lambda/Deformazione.h"
#include "screens/lambda/T_Lambda.h"
#include "screens/shell/SeqFasato.h"
#include "screens/sensors/T_Giri.h"
#include "screens/sensors/T_TPS.h"
#include "screens/sensors/VideataPressione.h"
#include "screens/transients/TranRil.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace uscitanonpresamenu {

using provaguidata::BancoGuidato;

enum class Modo { Rifiutata, SenzaRisposta, RifiutataDopoConferma };

struct Caso
{
    const char *nome;
    Qt::Key opzione;        // Shift and this key in the tuning group; past F12, the option's button
    const char *schermo;
    std::uint8_t lid;       // the set the screen writes
    // One control changed on the open screen; false when it could not be.
    std::function<bool(platform::Form &)> cambio;
    Modo modo;
    // The name the leaving's message gives the set, read on the screen before it goes (the
    // LID's name when absent).
    std::function<QString(platform::Form &)> nome_ = {};
    // Refused after a confirmed write, on a screen whose leaving sends nothing once its edits
    // went (the changeover screen): a second change, which the ECU refuses as it is made.
    std::function<bool(platform::Form &)> cambioDopo = {};
    // Refused after a confirmed write, on a screen that writes only on leaving (MAP): the
    // confirmed write is a first leaving with Yes; the screen opened again, cambioDopo is the
    // change its exit write then carries.
    bool primaUscita = false;
    // The leaving's question ([SEGNALAZIONI]): the installation screen's says that saving
    // clears the fault-code enables the working files hold.
    const char *domanda = "SEGNALAZIONE_55";
    // In place of cambio, the change made by driving the car (the light map's run): its writes
    // taken by the ECU as the run makes them, the row's fault set once it has ended, for the
    // leaving's writes alone.
    std::function<bool(BancoGuidato &)> corsa = {};
    // The records the leaving saves into the working files for the next write-back alone,
    // with the values they must hold there (the light run's petrol points and the minimum
    // injection time it derived): the ECU takes them only when the saved set is written back,
    // which the program keeps offered.
    std::function<std::map<int, double>(BancoGuidato &)> soloNelFile = {};
    // With soloNelFile: the words the leaving's message ends with, telling the installer that
    // those records wait in the working files for the write-back and how to make it.
    std::function<QString()> inAttesa = {};
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

std::string Traccia(const BancoGuidato &b)
{
    QStringList r;
    const auto &richieste = b.ecu.richieste;
    for (qsizetype i = std::max<qsizetype>(0, richieste.size() - 12); i < richieste.size(); ++i)
        r << QString::fromLatin1(richieste[i].left(6).toHex(' '));
    return QStringLiteral("screen %1, code %2, last requests: %3, questions: %4")
        .arg(b.NomeFronte())
        .arg(kline::stato().CodiceRichiesta)
        .arg(r.join(QStringLiteral(" | ")), b.domande.join(QStringLiteral(" / ")))
        .toStdString();
}

// The screen in front usable, nothing of the link in flight or being read back.
bool Libero(BancoGuidato &b)
{
    const auto &l = kline::stato();
    return b.Fronte() && b.Fronte()->isEnabled() && l.PossoInviare && l.CodiceRichiesta == -1
           && l.SequenzaMessaggi.PosizioneLista == -1 && l.CodaMessaggi.PosizioneLista == -1 && !l.CodaSeguita.Attiva
           && l.Riletture.isEmpty();
}

bool Fermo(BancoGuidato &b, int ms = 20000)
{
    return b.Avanzo(ms, [&b] { return Libero(b); });
}

bool AlMenu(BancoGuidato &b, int ms)
{
    return b.Avanzo(ms, [&b] { return shell::MenuCaricato() && b.NomeFronte().isEmpty(); });
}

// Every record of the working parameter file is what the simulated ECU's memory holds, but
// those of soloNelFile, which hold the values given.
void EcuUgualeAlFile(BancoGuidato &b, const std::map<int, double> &soloNelFile = {})
{
    ecu::FileRecord parametri(b.ambiente.cartella.path() + QStringLiteral("/ORBMAPPA.TMP"),
                              ecu::FileRecord::Apertura::Lettura);
    int diversi = 0;
    for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n) {
        if (n == ecu::FileParametri::RecordLetturaDaEcu)
            continue;
        if (const auto solo = soloNelFile.find(n); solo != soloNelFile.end()) {
            EXPECT_EQ(parametri.Valore(n).value_or(-1e9), solo->second) << "record " << n << " of the working file";
            continue;
        }
        const std::uint16_t parola = b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        const double ecu = ecu::ParolaInValore(parola, !ecu::FileParametri::SenzaSegno(n));
        if (parametri.Valore(n).value_or(-1e9) != ecu && diversi++ < 10)
            ADD_FAILURE() << "record " << n << ": file " << parametri.Valore(n).value_or(-1e9) << ", ECU " << ecu;
    }
    EXPECT_EQ(diversi, 0) << "parameter records differing";
}

// The option of a group of the menu (the tuning group unless told) by its Shift key, or by its
// button when it has none.
void Opzione(BancoGuidato &b, Qt::Key opzione, Qt::Key gruppo = Qt::Key_F2)
{
    b.Tasto(gruppo);
    if (opzione <= Qt::Key_F12) {
        b.Tasto(opzione, Qt::ShiftModifier);
        return;
    }
    screens::SeqFasato *menu = screens::MenuPrincipale();
    ASSERT_NE(menu, nullptr);
    ASSERT_NO_FATAL_FAILURE(b.Premo(menu->TastoOpzione(int(opzione - Qt::Key_F1))));
}

// The ECU's image read into the working files (F2, Shift+F1), the installation screen it
// opens left; then the screen of the group (the tuning group unless told) opened.
void Apro(BancoGuidato &b, Qt::Key opzione, const char *schermo, Qt::Key gruppo = Qt::Key_F2)
{
    b.Tasto(Qt::Key_F2);
    ASSERT_TRUE(b.Avanzo(20000, [] { return kline::stato().Collegato && kline::stato().PossoInviare; }));
    b.Tasto(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(b.Avanzo(120000, [&b] {
        return b.NomeFronte() == QStringLiteral("T_Impianto") && b.Fronte()->isEnabled() && kline::stato().PossoInviare;
    })) << Traccia(b);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(AlMenu(b, 20000)) << Traccia(b);
    ASSERT_NO_FATAL_FAILURE(EcuUgualeAlFile(b));
    ASSERT_NO_FATAL_FAILURE(Opzione(b, opzione, gruppo));
    ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(schermo); })) << Traccia(b);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
}

// The option of the pair that is not chosen, chosen.
bool AltraOpzione(platform::ControlArray<platform::OptionButton> &opzioni)
{
    for (int i : opzioni.indexes())
        if (opzioni(i).isEnabled() && opzioni(i).isVisible() && !opzioni(i).Value()) {
            opzioni(i).setValue(true);
            return true;
        }
    return false;
}

bool PressioneA(platform::Form &f, const QString &valore)
{
    auto &s = dynamic_cast<screens::VideataPressione &>(f);
    if (!s.DatoFis(0).isEnabled())
        return false;
    s.DatoFis(0).setFocus(Qt::OtherFocusReason);
    s.DatoFis(0).setText(valore);
    return true;
}

bool CambioMap(platform::Form &f)
{
    return PressioneA(f, QStringLiteral("400"));
}

bool CambioGiri(platform::Form &f)
{
    // The injection: full or semi-sequential.
    return AltraOpzione(dynamic_cast<screens::T_Giri &>(f).VarodexSemi);
}

bool CambioTPS(platform::Form &f)
{
    return AltraOpzione(dynamic_cast<screens::T_TPS &>(f).AbilSensTPS);
}

bool CambioLambda(platform::Form &f)
{
    return AltraOpzione(dynamic_cast<screens::T_Lambda &>(f).DirInvPre1);
}

bool CambioCommutazione(platform::Form &f)
{
    auto &s = dynamic_cast<screens::Commutazione &>(f);
    s.DatoComm(3).setText(QStringLiteral("20"));
    s.DatoComm(3).LostFocus();
    return true;
}

bool CambioMapAltro(platform::Form &f)
{
    return PressioneA(f, QStringLiteral("450"));
}

bool CambioGiriSenzaConteggio(platform::Form &f)
{
    // The injection with no engine-speed signal: written as chosen (no pulse count follows).
    auto &s = dynamic_cast<screens::T_Giri &>(f);
    if (!s.AbilSensGiri(0).isEnabled() || !s.AbilSensGiri(0).isVisible())
        return false;
    if (!s.AbilSensGiri(0).Value()) {
        s.AbilSensGiri(0).setValue(true);
        return true;
    }
    return AltraOpzione(s.VarodexSemi);
}

bool CambioCommutazionePrima(platform::Form &f)
{
    auto &s = dynamic_cast<screens::Commutazione &>(f);
    s.DatoComm(0).setText(QStringLiteral("12"));
    s.DatoComm(0).LostFocus();
    return true;
}

QString NomeCommutazione(platform::Form &f)
{
    return dynamic_cast<screens::Commutazione &>(f).NomeVoce(3);
}

// A text box edited as the installer edits it: entered, the text typed, left.
void Scrivo(platform::TextBox &box, const QString &testo)
{
    if (box.GotFocus)
        box.GotFocus();
    box.setText(testo);
    box.LostFocus();
}

// Another value than the box shows, of the two given.
QString AltroValore(const platform::TextBox &box, const QString &uno, const QString &due)
{
    return box.Text().trimmed() == uno ? due : uno;
}

bool CambioTempoSerbatoio(platform::Form &f)
{
    auto &s = dynamic_cast<screens::Serbatoio &>(f);
    if (!s.DatoTempo.isEnabled())
        return false;
    Scrivo(s.DatoTempo, AltroValore(s.DatoTempo, QStringLiteral("30"), QStringLiteral("31")));
    return true;
}

QString NomeTempoSerbatoio(platform::Form &f)
{
    return dynamic_cast<screens::Serbatoio &>(f).LabSerb(0).Caption();
}

bool CambioDeformazione(platform::Form &f)
{
    auto &d = dynamic_cast<screens::Deformazione &>(f);
    if (!d.AbilDef.isEnabled() || !d.AbilDef.isVisible())
        return false;
    platform::setQuietly(d.AbilDef, [&d] { d.AbilDef.setValue(d.AbilDef.Value() == 1 ? 0 : 1); });
    d.AbilDef.Click();
    return true;
}

QString NomeDeformazione(platform::Form &f)
{
    return dynamic_cast<screens::Deformazione &>(f).AbilDef.Caption();
}

// Row riga of the shown probe's first map: its first cell given another value and Enter, as
// the installer edits it (the screen writes the row at once).
bool RigaDeformazioneA(platform::Form &f, int riga)
{
    auto &d = dynamic_cast<screens::Deformazione &>(f);
    platform::Grid &g = d.MappaAnt;
    if (d.SondaMostrata() < 0 || !d.Cartelle.Enabled() || !g.isEnabled())
        return false;
    d.Cartelle.setTab(0);
    g.setRow(riga);
    g.setCol(0);
    g.setRowSel(riga);
    g.setColSel(0);
    const QString valore = g.TextMatrix(riga, 0).trimmed() == QStringLiteral("75") ? QStringLiteral("76")
                                                                                 : QStringLiteral("75");
    QTest::keyClick(&g, Qt::Key_Space);
    for (QChar c : valore)
        QTest::keyClick(&g, Qt::Key(c.toLatin1()));
    QTest::keyClick(&g, Qt::Key_Return);
    return g.TextMatrix(riga, 0) == valore;
}

bool CambioRigaDeformazione(platform::Form &f)
{
    return RigaDeformazioneA(f, 1);
}

bool CambioRigaDeformazioneAltra(platform::Form &f)
{
    return RigaDeformazioneA(f, 2);
}

// The row the second edit changed, as the screen names it.
QString NomeRigaDeformazione(platform::Form &f)
{
    auto &d = dynamic_cast<screens::Deformazione &>(f);
    const QString sezione = QStringLiteral("Deformazione");
    return shell::CompongoTesto(sezione, QStringLiteral("NOMERIGA"),
                                {shell::LeggoTesto(sezione, QStringLiteral("CARTELLE.0")),
                                 QString::number(d.SondaMostrata() + 1), QString::number(2 + 1)});
}

bool FreddoA(platform::Form &f, const QString &uno, const QString &due)
{
    auto &t = dynamic_cast<screens::TranRil &>(f);
    if (!t.Cartelle.TabVisible(screens::TelaioTranRil::SchedaFreddo) || !t.DatoFreddo(0).isEnabled())
        return false;
    t.Cartelle.setTab(screens::TelaioTranRil::SchedaFreddo);
    Scrivo(t.DatoFreddo(0), AltroValore(t.DatoFreddo(0), uno, due));
    return true;
}

bool CambioFreddo(platform::Form &f)
{
    return FreddoA(f, QStringLiteral("5"), QStringLiteral("6"));
}

bool CambioFreddoAltro(platform::Form &f)
{
    return FreddoA(f, QStringLiteral("7"), QStringLiteral("8"));
}

QString NomeFreddo(platform::Form &f)
{
    return dynamic_cast<screens::TranRil &>(f).LabFreddo(0).Caption();
}

bool MarciaA(platform::Form &f, int passo)
{
    auto &m = dynamic_cast<screens::ModiLight &>(f);
    if (!m.ModiM.isEnabled())
        return false;
    const int ora = m.ModiM.Value();
    m.ModiM.setValue(ora + passo <= 100 ? ora + passo : ora - passo);
    return true;
}

// The last of the line's values the MARCIA position moves (M, Q).
QString NomeMarcia(platform::Form &f)
{
    return dynamic_cast<screens::ModiLight &>(f).LabTT(1).Caption();
}

bool CambioMarcia(platform::Form &f)
{
    return MarciaA(f, 10);
}

bool CambioMarciaAltro(platform::Form &f)
{
    return MarciaA(f, 20);
}

// The engine displacement typed as the installer types it, another value than it shows.
bool CilindrataA(platform::Form &f, const QString &uno, const QString &due)
{
    auto &t = dynamic_cast<screens::T_Impianto &>(f);
    if (!t.Cilindrata.isEnabled() || !t.Cilindrata.isVisible())
        return false;
    t.Cilindrata.setFocus(Qt::OtherFocusReason);
    Scrivo(t.Cilindrata, AltroValore(t.Cilindrata, uno, due));
    return true;
}

bool CambioCilindrata(platform::Form &f)
{
    return CilindrataA(f, QStringLiteral("1400"), QStringLiteral("1500"));
}

// Row riga of the enrichment map: its fourth cell given another value and Enter, as the
// installer edits it (the screen writes the row at once).
bool RigaArricchimentoA(platform::Form &f, int riga)
{
    auto &a = dynamic_cast<screens::Arricchim &>(f);
    using ecu::MappaArricchim;
    a.ImpostoSchedaCorrente(screens::SchedaArricchimento);
    a.MappaArr.setRow(riga);
    a.MappaArr.setCol(3);
    if (a.MappaArr.GotFocus)
        a.MappaArr.GotFocus();
    if (!a.MappaP.Enabled())
        return false;
    const QString valore = a.TestoCella(MappaArricchim::Arricchimento, riga, 3).trimmed() == QStringLiteral("25")
        ? QStringLiteral("26")
        : QStringLiteral("25");
    QTest::keyClicks(&a.MappaP, valore);
    QTest::keyClick(&a.MappaP, Qt::Key_Return);
    return a.TestoCella(MappaArricchim::Arricchimento, riga, 3).trimmed() == valore;
}

bool CambioRigaArricchimento(platform::Form &f)
{
    return RigaArricchimentoA(f, 2);
}

bool CambioRigaArricchimentoAltra(platform::Form &f)
{
    return RigaArricchimentoA(f, 3);
}

// A row of the enrichment map as the screen names it.
QString NomeRigaArricchimento(int riga)
{
    const QString sezione = QStringLiteral("Arricchim");
    return shell::CompongoTesto(sezione, QStringLiteral("NOMERIGA"),
                                {shell::LeggoTesto(sezione, QStringLiteral("TABMAPPE.1")).remove(u'&'),
                                 QString::number(riga + 1)});
}

QString NomeRigaArricchimentoPrima(platform::Form &)
{
    return NomeRigaArricchimento(2);
}

QString NomeRigaArricchimentoSeconda(platform::Form &)
{
    return NomeRigaArricchimento(3);
}

// A whole on-road auto-mapping run from the menu's light map: a START at each stop of the
// simulated road, the car to gas after the accelerated point; true once the run has ended with
// its line taken by the ECU.
bool CorsaLight(BancoGuidato &b)
{
    auto *light = dynamic_cast<screens::MappaLight *>(b.Fronte());
    if (!light)
        return false;
    b.ecu.live().statoCentralina[0] = 2;
    b.ecu.light().strada.Avvio();
    const ecu::StatoLight &corsa = ecu::statoLight();
    if (!b.Avanzo(5000, [&] { return light->TastoStart.isEnabled() && !light->DatoDC(0).Caption().isEmpty(); }))
        return false;
    const auto punto = [&](int attesa, int dopo) { return b.PuntoLight(*light, attesa, dopo); };
    const auto prossima = [&b] { return b.ProssimaTappa(); };
    const bool fatta = punto(1, 5) && prossima() && punto(5, 8) && prossima() && punto(8, 90)
                       && b.Avanzo(20000, [&] { return corsa.FaseLight == 100; }) && (b.Commutatore(1), prossima())
                       && punto(100, 110) && prossima() && punto(110, 120) && prossima() && punto(120, 0);
    b.ecu.light().strada.attiva = false;
    b.ecu.live().statoCentralina[0] = 1;
    return fatta && Fermo(b) && light->ControlloCambiamenti();
}

// The 32-bit value of a light line write at byte da (M at 2, Q at 6), least significant byte
// first.
std::int32_t ValoreLinea(const QByteArray &scrittura, int da)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(scrittura.at(da + i));
    return std::int32_t(v);
}

// The minimum injection time (ticks) the run must derive, worked out from the road and the
// line the run started on: the current map, which the run's first line write (the initial
// correction's) carries as the simulated ECU held it. On gas the loop settles on the road's
// true factor, so a gas point's flow is the flow of the line the ECU holds meanwhile at the
// petrol time of its stop, times FattoreVero / 1024; after the accelerated point the line runs
// through it and the zero-flow point, then through the complete points. The time lies an
// eighth of the way from the last line's zero-flow time to the time of the smallest flow, at
// most 4 ms. The last line is the one the simulated ECU holds after the run.
double TempoMinimoDallaStrada(BancoGuidato &b)
{
    const ecusim::LightSimulata &light = b.ecu.light();
    const ecusim::StradaLight &strada = light.strada;
    QList<QByteArray> linee;
    for (const QByteArray &w : light.scritture)
        if (std::uint8_t(w.at(1)) == 0xD0)
            linee << w;
    EXPECT_GE(linee.size(), 4) << "the initial write and one line after each gas point";
    if (linee.isEmpty())
        return 0;
    const double e = std::pow(2.0, shell::edizione().EsponenteLight), tick = shell::edizione().TickCentralina;
    const double k = strada.fattoreVero / 1024;
    double m = ValoreLinea(linee.front(), 2), q = ValoreLinea(linee.front(), 6);
    const auto flusso = [&](double t) { return k * (t * m / e + q); };
    const auto retta = [&](const std::vector<std::pair<double, double>> &punti) {
        double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (const auto &[x, y] : punti) {
            n += 1, sx += x, sy += y, sxy += x * y, sxx += x * x;
        }
        const double d = sx * sx - n * sxx;
        m = e * (sx * sy - n * sxy) / d;
        q = (sxy * sx - sy * sxx) / d;
    };
    // The gas stops: accelerated, with loads, idle.
    const auto tempo = [&](int tappa) { return strada.TempoBenzina(strada.tappe[std::size_t(tappa)].map); };
    const double t2 = tempo(3), t1 = tempo(4), t0 = tempo(5);
    const double y2 = flusso(t2);
    retta({{t2, y2}, {std::max(500 / tick, std::min(e * -q / m, t2 / 2)), 0}});
    const double y1 = flusso(t1);
    retta({{t2, y2}, {t1, y1}});
    const double y0 = flusso(t0);
    retta({{t2, y2}, {t1, y1}, {t0, y0}});
    EXPECT_EQ(light.M(), std::uint32_t(std::nearbyint(m))) << m;
    EXPECT_EQ(light.Q(), std::int32_t(std::nearbyint(q))) << q;
    const double zero = e * -q / m;
    EXPECT_GT(zero, 0) << "a line that derives a minimum";
    return std::min(zero + (e * std::min({y0, y1, y2}) / m) / 8, 4000 / tick);
}

// The run's petrol points as the working file keeps them, records 289 to 297 (for each point
// its pressure, petrol injection time and engine speed, as the road's stops hold them), and
// the minimum injection time in record 373, as the road gives it.
std::map<int, double> PuntiCorsaLight(BancoGuidato &b)
{
    const ecusim::StradaLight &strada = b.ecu.light().strada;
    std::map<int, double> punti;
    for (int k = 0; k < 3; ++k) {
        const ecusim::TappaStrada &tappa = strada.tappe[std::size_t(k)];
        punti[289 + 3 * k] = tappa.map;
        punti[290 + 3 * k] = std::round(strada.TempoBenzina(tappa.map));
        punti[291 + 3 * k] = tappa.giri;
    }
    punti[373] = std::round(TempoMinimoDallaStrada(b));
    return punti;
}

// The light map's leaving tells that the run's petrol points and minimum injection time wait
// in the working files for the write-back.
QString AttesaCorsaLight()
{
    const QString sezione = QStringLiteral("MappaLight");
    return shell::CompongoTesto(sezione, QStringLiteral("ATTESARISCRITTURA"),
                                {shell::LeggoTesto(sezione, QStringLiteral("ACQUISIZIONE.0")) + QStringLiteral(", ")
                                 + shell::LeggoTesto(sezione, QStringLiteral("ACQUISIZIONE.1"))});
}

QString NomeLineaLight(platform::Form &)
{
    return kline::NomeInsieme(QByteArray(1, char(0x3B)) + char(0xD0));
}

class UscitaNonPresaMenu : public ::testing::TestWithParam<Caso>
{
};

TEST_P(UscitaNonPresaMenu, TheScreenClosesNamingTheSetAndWhy_TheWorkingFilesEqualTheEcu)
{
    const Caso &c = GetParam();
    BancoGuidato b;
    ASSERT_NO_FATAL_FAILURE(Apro(b, c.opzione, c.schermo));
    const auto tipo = c.modo == Modo::SenzaRisposta ? ecusim::TipoGuasto::Silenzio : ecusim::TipoGuasto::Negativa;
    if (c.corsa) {
        ASSERT_TRUE(c.corsa(b)) << ecu::statoLight().FaseLight << " " << Traccia(b);
        b.ecu.aggiungoRegola({0x3B, c.lid, tipo, 0x22, 0, -1});
    } else if (c.modo == Modo::RifiutataDopoConferma) {
        // The change taken by the ECU as it is made (or by a first leaving); then only the
        // next write of the set refused.
        const qsizetype prima = b.ecu.richieste.size();
        ASSERT_TRUE(c.cambio(*b.Fronte())) << Traccia(b);
        if (c.primaUscita) {
            b.Tasto(Qt::Key_Escape);
            ASSERT_TRUE(AlMenu(b, 60000)) << Traccia(b);
        }
        ASSERT_TRUE(b.Avanzo(20000, [&] {
            return std::any_of(b.ecu.richieste.begin() + prima, b.ecu.richieste.end(), [&](const QByteArray &r) {
                return r.startsWith(QByteArray(1, char(0x3B)) + char(c.lid));
            });
        })) << "the change written: " << Traccia(b);
        if (c.primaUscita) {
            ASSERT_NO_FATAL_FAILURE(EcuUgualeAlFile(b));
            ASSERT_NO_FATAL_FAILURE(Opzione(b, c.opzione));
            ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(c.schermo); })) << Traccia(b);
        }
        ASSERT_TRUE(Fermo(b)) << Traccia(b);
        b.ecu.aggiungoRegola({0x3B, c.lid, tipo, 0x22, 0, 1});
        if (c.cambioDopo) {
            ASSERT_TRUE(c.cambioDopo(*b.Fronte())) << Traccia(b);
            ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
        }
    } else {
        b.ecu.aggiungoRegola({0x3B, c.lid, tipo, 0x22, 0, -1});
        ASSERT_TRUE(c.cambio(*b.Fronte())) << Traccia(b);
        ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
    }
    // The name the screen gives the set changed (an item of it, where the screen names them).
    const QString nome = c.nome_ ? c.nome_(*b.Fronte()) : kline::NomeInsieme(QByteArray(1, char(0x3B)) + char(c.lid));
    // Not taken: the working files keep the ECU's values. Unanswered, the write may have
    // reached the ECU all the same (the simulated ECU carries out a write it does not answer):
    // read back, the ECU holds it, and the leaving says that it was not confirmed.
    const QString salvati = kline::TestoInterruzione("USCITANONPRESA").section(QStringLiteral("%1"), 0, 0);
    const QString nonConfermati = kline::TestoInterruzione("USCITANONCONFERMATA").section(QStringLiteral("%1"), 0, 0);
    const qsizetype detti = b.domande.size();
    const auto uscite = [&] {
        QStringList u;
        for (const QString &d : b.domande.mid(detti))
            if (d.startsWith(salvati) || (c.modo == Modo::SenzaRisposta && d.startsWith(nonConfermati)))
                u << d;
        return u;
    };
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(b.Avanzo(180000, [&] { return shell::MenuCaricato() && b.NomeFronte().isEmpty() && !uscite().isEmpty(); }))
        << Traccia(b);
    b.ecu.cancelloRegole();
    const QString motivo = c.modo == Modo::SenzaRisposta
        ? kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura)
        : kline::TestoRispostaNegativa(0x22);
    // The question, then the leaving's one message.
    const QStringList nuovi = b.domande.mid(detti);
    ASSERT_FALSE(nuovi.isEmpty());
    EXPECT_EQ(nuovi.front(), shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(c.domanda)));
    ASSERT_EQ(uscite().size(), 1) << nuovi.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(nuovi.back(), uscite().front()) << nuovi.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(nuovi.back().contains(nome + QStringLiteral(" (") + motivo + u')')) << nuovi.back().toStdString();
    if (!c.soloNelFile) {
        EcuUgualeAlFile(b);
        return;
    }
    EcuUgualeAlFile(b, c.soloNelFile(b));
    EXPECT_TRUE(shell::stato().ParametriModificati) << "the saved set offered for the write-back";
    // The leaving's message says so, and how the write-back is made: F4 opens the save screen.
    if (c.inAttesa) {
        EXPECT_TRUE(nuovi.back().endsWith(QStringLiteral("\n\n") + c.inAttesa())) << nuovi.back().toStdString();
    }
    b.Tasto(Qt::Key_F4);
    EXPECT_TRUE(b.Avanzo(20000, [&b] { return b.NomeFronte() == QStringLiteral("SalvaORB"); })) << Traccia(b);
}

INSTANTIATE_TEST_SUITE_P(
    OgniVideata, UscitaNonPresaMenu,
    ::testing::Values(
        Caso{"Map_Refused", Qt::Key_F6, "T_MAP", 0xD9, &CambioMap, Modo::Rifiutata},
        Caso{"Map_Unanswered", Qt::Key_F6, "T_MAP", 0xD9, &CambioMap, Modo::SenzaRisposta},
        Caso{"Rpm_Refused", Qt::Key_F3, "T_Giri", 0xC8, &CambioGiri, Modo::Rifiutata},
        Caso{"Rpm_Unanswered", Qt::Key_F3, "T_Giri", 0xC8, &CambioGiri, Modo::SenzaRisposta},
        Caso{"Throttle_Refused", Qt::Key_F4, "T_TPS", 0xCC, &CambioTPS, Modo::Rifiutata},
        Caso{"Throttle_Unanswered", Qt::Key_F4, "T_TPS", 0xCC, &CambioTPS, Modo::SenzaRisposta},
        Caso{"Throttle_RefusedAfterTheChangeWasTaken", Qt::Key_F4, "T_TPS", 0xCC, &CambioTPS, Modo::RifiutataDopoConferma},
        Caso{"Lambda_Refused", Qt::Key_F5, "T_Lambda", 0xBA, &CambioLambda, Modo::Rifiutata},
        Caso{"Lambda_Unanswered", Qt::Key_F5, "T_Lambda", 0xBA, &CambioLambda, Modo::SenzaRisposta},
        Caso{"Lambda_RefusedAfterTheChangeWasTaken", Qt::Key_F5, "T_Lambda", 0xBA, &CambioLambda, Modo::RifiutataDopoConferma},
        // The changeover screen writes each edit as it is made and sends nothing on leaving
        // unless an edit has not gone: its refused edit is what the leaving names, and an edit
        // never answered, which the read-back finds in the ECU, is named as not confirmed.
        Caso{"Changeover_Refused", Qt::Key_F8, "Commutazione", 0xC3, &CambioCommutazione, Modo::Rifiutata, &NomeCommutazione},
        Caso{"Changeover_Unanswered", Qt::Key_F8, "Commutazione", 0xC3, &CambioCommutazione, Modo::SenzaRisposta,
             &NomeCommutazione},
        Caso{"Changeover_RefusedAfterAnEditWasTaken", Qt::Key_F8, "Commutazione", 0xC3, &CambioCommutazionePrima,
             Modo::RifiutataDopoConferma, &NomeCommutazione, &CambioCommutazione},
        Caso{"Map_RefusedAfterALeavingWasTaken", Qt::Key_F6, "T_MAP", 0xD9, &CambioMap, Modo::RifiutataDopoConferma, {},
             &CambioMapAltro, true},
        Caso{"Rpm_RefusedAfterTheChangeWasTaken", Qt::Key_F3, "T_Giri", 0xC8, &CambioGiriSenzaConteggio,
             Modo::RifiutataDopoConferma},
        // The petrol-pressure screen writes only on leaving, as the MAP screen does.
        Caso{"PetrolPressure_Refused", Qt::Key_F7, "T_PressBenz", 0xDA, &CambioMap, Modo::Rifiutata},
        Caso{"PetrolPressure_Unanswered", Qt::Key_F7, "T_PressBenz", 0xDA, &CambioMap, Modo::SenzaRisposta},
        Caso{"PetrolPressure_RefusedAfterALeavingWasTaken", Qt::Key_F7, "T_PressBenz", 0xDA, &CambioMap,
             Modo::RifiutataDopoConferma, {}, &CambioMapAltro, true},
        // The tank, the deformation, the transients and the mapping modes write each edit as it
        // is made, as the changeover screen does.
        Caso{"Tank_Refused", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio, Modo::Rifiutata, &NomeTempoSerbatoio},
        // Never answered, the edit reaches the ECU all the same and the leaving sends the set
        // again: both named by the item the ECU never confirmed.
        Caso{"Tank_Unanswered", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio, Modo::SenzaRisposta,
             &NomeTempoSerbatoio},
        // The tank's leaving sends its set again: the edit taken, that write refused.
        Caso{"Tank_RefusedAfterTheChangeWasTaken", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio,
             Modo::RifiutataDopoConferma},
        Caso{"Deformation_Refused", Qt::Key(Qt::Key_F1 + 12), "Deformazione", 0xBA, &CambioDeformazione, Modo::Rifiutata,
             &NomeDeformazione},
        Caso{"Deformation_Unanswered", Qt::Key(Qt::Key_F1 + 12), "Deformazione", 0xBA, &CambioDeformazione,
             Modo::SenzaRisposta, &NomeDeformazione},
        // A row of the map taken as it was edited, the next row's write refused.
        Caso{"Deformation_RefusedAfterAnEditWasTaken", Qt::Key(Qt::Key_F1 + 12), "Deformazione", 0xB5,
             &CambioRigaDeformazione, Modo::RifiutataDopoConferma, &NomeRigaDeformazione, &CambioRigaDeformazioneAltra},
        Caso{"Transients_Refused", Qt::Key_F9, "TranRil", 0xD7, &CambioFreddo, Modo::Rifiutata, &NomeFreddo},
        Caso{"Transients_Unanswered", Qt::Key_F9, "TranRil", 0xD7, &CambioFreddo, Modo::SenzaRisposta, &NomeFreddo},
        Caso{"Transients_RefusedAfterAnEditWasTaken", Qt::Key_F9, "TranRil", 0xD7, &CambioFreddo,
             Modo::RifiutataDopoConferma, &NomeFreddo, &CambioFreddoAltro},
        Caso{"AutoMappingModes_Refused", Qt::Key_F10, "ModiLight", 0xD0, &CambioMarcia, Modo::Rifiutata, &NomeMarcia},
        Caso{"AutoMappingModes_Unanswered", Qt::Key_F10, "ModiLight", 0xD0, &CambioMarcia, Modo::SenzaRisposta, &NomeMarcia},
        Caso{"AutoMappingModes_RefusedAfterAnEditWasTaken", Qt::Key_F10, "ModiLight", 0xD0, &CambioMarcia,
             Modo::RifiutataDopoConferma, &NomeMarcia, &CambioMarciaAltro},
        // The installation screen writes its three sets on leaving: the installation set
        // changed, the limits and the injectors as the ECU holds them. The displacement box
        // keeps the keyboard, as the installer leaves it with Esc.
        Caso{"Installation_Refused", Qt::Key_F1, "T_Impianto", 0xC5, &CambioCilindrata, Modo::Rifiutata, {}, {}, false,
             "SEGNALAZIONE_85"},
        Caso{"Installation_Unanswered", Qt::Key_F1, "T_Impianto", 0xC5, &CambioCilindrata, Modo::SenzaRisposta, {}, {},
             false, "SEGNALAZIONE_85"},
        // The self-adaptivity screen writes each edited row of its maps as it is made.
        Caso{"SelfAdaptivity_Refused", Qt::Key_F12, "Arricchim", 0xBC, &CambioRigaArricchimento, Modo::Rifiutata,
             &NomeRigaArricchimentoPrima},
        Caso{"SelfAdaptivity_Unanswered", Qt::Key_F12, "Arricchim", 0xBC, &CambioRigaArricchimento, Modo::SenzaRisposta,
             &NomeRigaArricchimentoPrima},
        Caso{"SelfAdaptivity_RefusedAfterAnEditWasTaken", Qt::Key_F12, "Arricchim", 0xBC, &CambioRigaArricchimento,
             Modo::RifiutataDopoConferma, &NomeRigaArricchimentoSeconda, &CambioRigaArricchimentoAltra},
        // The light map's change is its run, whose writes the ECU takes as it goes: the run
        // ended with its line in the ECU, the leaving's write of that line refused or never
        // answered.
        Caso{"LightMap_Refused", Qt::Key_F11, "MappaLight", 0xD0, {}, Modo::Rifiutata, &NomeLineaLight, {}, false,
             "SEGNALAZIONE_55", &CorsaLight, &PuntiCorsaLight, &AttesaCorsaLight},
        Caso{"LightMap_Unanswered", Qt::Key_F11, "MappaLight", 0xD0, {}, Modo::SenzaRisposta, &NomeLineaLight, {}, false,
             "SEGNALAZIONE_55", &CorsaLight, &PuntiCorsaLight, &AttesaCorsaLight}),
    [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// The MAP screen left with Yes while the working parameter file cannot be written: told, and
// the ECU's change stays for the archive: F4 opens the save screen.
TEST(UscitaNonSalvataMenu, MapYesWithTheWorkingFileNotWritten_F4OpensTheSaveScreen)
{
    BancoGuidato b;
    ASSERT_NO_FATAL_FAILURE(Apro(b, Qt::Key_F6, "T_MAP"));
    ASSERT_TRUE(CambioMap(*b.Fronte()));
    const QString file = b.ambiente.cartella.path() + QStringLiteral("/ORBMAPPA.TMP");
    const qsizetype detti = b.domande.size();
    {
        const provasalvataggio::GuastoSuFile guasto(provasalvataggio::Guasto::CartellaBloccata, file);
        b.Tasto(Qt::Key_Escape);
        ASSERT_TRUE(AlMenu(b, 60000)) << Traccia(b);
    }
    const QStringList nuovi = b.domande.mid(detti);
    ASSERT_EQ(nuovi.size(), 2) << nuovi.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(nuovi[1].contains(provasalvataggio::Motivo(provasalvataggio::Guasto::CartellaBloccata, file)))
        << nuovi[1].toStdString();
    EXPECT_EQ(std::int16_t(b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(410))), 400);
    EXPECT_TRUE(shell::stato().ParametriModificati);
    b.Tasto(Qt::Key_F4);
    EXPECT_TRUE(b.Avanzo(20000, [&b] { return b.NomeFronte() == QStringLiteral("SalvaORB"); })) << Traccia(b);
}

// The actuator test's leaving asks nothing: it stops a driven actuator, then puts back the
// injector switching settings read at the opening. An edit of them (injector 2 left out)
// refused or never answered as it is made, or taken and then the leaving's restore refused,
// with an actuator driven or not. What the ECU did not take is told at once, by name and why; a
// restore it did not take keeps the screen open and usable, showing the settings the ECU holds
// and no actuator driven, and leaving again puts them back. Nothing says that the ECU holds
// what it does not: the settings are read as a count of injectors, not as the mask written, so
// a write never answered leaves what the ECU holds unknown, and is told so.
TEST(UscitaAttuatori, TheRestoreNotTaken_ToldAtOnceByTheSetsName_TheScreenStaysShowingWhatTheEcuHolds)
{
    struct CasoAttuatori
    {
        const char *nome;
        Modo modo;
        bool pilotato;              // an actuator driven when the installer leaves
        const char *dettoModifica;  // [INTERRUZIONI] key the edit is told with; none when taken
        const char *dettoUscita;    // [TestAttuatori] key the leaving is told with; none: it closes
        // After the edit taken, a second one the ECU refuses (injector 3 left out too).
        bool secondaRifiutata = false;
        // The ECU refuses the restore for good: leaving again, the installer closes the screen
        // with the settings the ECU holds (No).
        bool rifiutoPerSempre = false;
    };
    const CasoAttuatori casi[] = {
        {"refused", Modo::Rifiutata, false, "NONPRESA", nullptr},
        {"unanswered", Modo::SenzaRisposta, false, "NONRILETTA", "RIPRISTINONONCONFERMATO"},
        {"unanswered, an actuator driven", Modo::SenzaRisposta, true, "NONRILETTA", "RIPRISTINONONCONFERMATO"},
        {"refused after an edit was taken", Modo::RifiutataDopoConferma, false, nullptr, "RIPRISTINONONPRESO"},
        {"refused after an edit was taken, an actuator driven", Modo::RifiutataDopoConferma, true, nullptr,
         "RIPRISTINONONPRESO"},
        {"refused after an edit was taken and a second one refused", Modo::RifiutataDopoConferma, false, nullptr,
         "RIPRISTINONONPRESO", true},
        {"refused for good after an edit was taken: No leaves", Modo::RifiutataDopoConferma, false, nullptr,
         "RIPRISTINONONPRESO", false, true},
        {"unanswered for good: No leaves", Modo::SenzaRisposta, false, "NONRILETTA", "RIPRISTINONONCONFERMATO", false,
         true},
    };
    using Impostazioni = std::optional<std::pair<int, int>>;
    const Impostazioni lette = std::pair{0x0F, 7}, modificate = std::pair{0x0D, 7};
    for (const CasoAttuatori &c : casi) {
        SCOPED_TRACE(c.nome);
        BancoGuidato b;
        ASSERT_NO_FATAL_FAILURE(Apro(b, Qt::Key_F2, "TestAttuatori", Qt::Key_F3));
        QPointer<screens::TestAttuatori> t = dynamic_cast<screens::TestAttuatori *>(b.Fronte());
        ASSERT_FALSE(t.isNull());
        const ecusim::CommutazioneSimulata &ecu = b.ecu.commutazione();
        const auto tipo = c.modo == Modo::SenzaRisposta ? ecusim::TipoGuasto::Silenzio : ecusim::TipoGuasto::Negativa;
        const QString motivo = c.modo == Modo::SenzaRisposta
            ? kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura)
            : kline::TestoRispostaNegativa(0x22);
        const auto nuovi = [&b](qsizetype da) { return b.domande.mid(da).join(QStringLiteral(" / ")).toStdString(); };

        // The edit, as the installer makes it: injector 2 left out.
        if (c.modo != Modo::RifiutataDopoConferma)
            b.ecu.aggiungoRegola({0x3B, 0xCD, tipo, 0x22, 0, -1});
        ASSERT_TRUE(t->Iniettore(1).isEnabled() && t->Iniettore(1).Value() == 1);
        const QString voce = t->BoxAttuatori(0).Caption();
        qsizetype detti = b.domande.size();
        ASSERT_NO_FATAL_FAILURE(b.Premo(t->Iniettore(1)));
        ASSERT_TRUE(b.Avanzo(60000, [&] { return (!c.dettoModifica || b.domande.size() > detti) && Libero(b); }))
            << Traccia(b);
        if (c.dettoModifica) {
            ASSERT_EQ(b.domande.size(), detti + 1) << nuovi(detti);
            EXPECT_EQ(b.domande.back(), kline::TestoInterruzione(c.dettoModifica, {voce, motivo}));
        } else {
            EXPECT_EQ(b.domande.size(), detti) << nuovi(detti);
        }
        // The simulated ECU carries out a write it leaves unanswered.
        EXPECT_EQ(ecu.impostazioniScritte, c.modo == Modo::Rifiutata ? Impostazioni{} : modificate);
        if (c.modo == Modo::RifiutataDopoConferma)
            b.ecu.aggiungoRegola({0x3B, 0xCD, tipo, 0x22, 0, c.rifiutoPerSempre ? -1 : c.secondaRifiutata ? 2 : 1});
        if (c.secondaRifiutata) {
            detti = b.domande.size();
            ASSERT_NO_FATAL_FAILURE(b.Premo(t->Iniettore(2)));
            ASSERT_TRUE(b.Avanzo(60000, [&] { return b.domande.size() > detti && Libero(b); })) << Traccia(b);
            ASSERT_EQ(b.domande.size(), detti + 1) << nuovi(detti);
            EXPECT_EQ(b.domande.back(), kline::TestoInterruzione("NONPRESA", {voce, motivo}));
            EXPECT_EQ(t->Iniettore(2).Value(), 0) << "the installer's value, marked";
        }

        // An output driven (the engine idling, as the bench holds it, lets outputs B start).
        constexpr int UscitaB1 = 19;
        if (c.pilotato) {
            ASSERT_TRUE(t->TestAttua(UscitaB1).isVisible() && t->TestAttua(UscitaB1).isEnabled());
            t->TestAttua(UscitaB1).setValue(true);
            // Once the screen knows the engine's state again (a link rebuilt after a write given
            // up reads it anew).
            ASSERT_TRUE(b.Avanzo(5000, [] { return ecu::stato().DatiTempoReale[0].Stato[0] == 1; }))
                << Traccia(b);
            b.Tasto(Qt::Key_F1);
            ASSERT_TRUE(b.Avanzo(20000, [&] { return t->TestInCorso() && Libero(b); }))
                << Traccia(b) << " " << t->Segnalazione.Caption().toStdString();
            ASSERT_EQ(b.ecu.attuatori().pilotato, 0x11);
        }

        // Esc: the stop first, then the restore.
        detti = b.domande.size();
        b.Tasto(Qt::Key_Escape);
        ASSERT_TRUE(b.Avanzo(120000, [&] {
            return (shell::MenuCaricato() && b.NomeFronte().isEmpty()) || (b.domande.size() > detti && Libero(b));
        })) << Traccia(b);
        EXPECT_FALSE(b.ecu.attuatori().pilotato.has_value()) << "stopped";
        if (!c.dettoUscita) {
            // The ECU holds the settings read at the opening: nothing to put back, nothing to tell.
            EXPECT_TRUE(b.NomeFronte().isEmpty()) << Traccia(b);
            EXPECT_EQ(b.domande.size(), detti) << nuovi(detti);
            EXPECT_EQ(ecu.impostazioniScritte, Impostazioni{});
            continue;
        }
        ASSERT_FALSE(t.isNull()) << "the screen stays";
        ASSERT_EQ(b.NomeFronte(), QStringLiteral("TestAttuatori"));
        ASSERT_EQ(b.domande.size(), detti + 1) << nuovi(detti);
        const QString nome = kline::NomeInsieme(QByteArray(1, char(0x3B)) + char(0xCD));
        EXPECT_EQ(b.domande.back(), shell::CompongoTesto(QStringLiteral("TestAttuatori"),
                                                         QString::fromLatin1(c.dettoUscita),
                                                         {nome + QStringLiteral(" (") + motivo + u')'}));
        // Usable, nothing driven, the settings shown as the ECU holds them after a refusal.
        EXPECT_TRUE(t->isEnabled() && t->Esci.isEnabled() && t->BoxAttuatori(0).isEnabled());
        EXPECT_FALSE(t->TestInCorso());
        EXPECT_TRUE(t->StartStop(0).isEnabled());
        if (c.modo == Modo::RifiutataDopoConferma) {
            EXPECT_EQ(ecu.impostazioniScritte, modificate);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(t->Iniettore(i).Value(), modificate->first >> i & 1) << "injector " << i + 1;
        } else {
            EXPECT_EQ(ecu.impostazioniScritte, lette) << "carried out without an answer";
        }

        // Leaving again asks first, opening on staying (Cancel): the screen stays, nothing sent.
        const QString domanda = shell::CompongoTesto(QStringLiteral("TestAttuatori"), QStringLiteral("DOMANDARIPRISTINO"),
                                                     {nome + QStringLiteral(" (") + motivo + u')'});
        const auto scritture = [&b] {
            return std::count_if(b.ecu.richieste.begin(), b.ecu.richieste.end(),
                                 [](const QByteArray &r) { return r.startsWith("\x3B\xCD"); });
        };
        qsizetype inviate = scritture();
        b.risposta = [](const QString &) { return shell::Risposta::Annulla; };
        detti = b.domande.size();
        b.Tasto(Qt::Key_Escape);
        ASSERT_TRUE(b.Avanzo(5000, [&] { return b.domande.size() > detti && Libero(b); })) << Traccia(b);
        ASSERT_EQ(b.domande.size(), detti + 1) << nuovi(detti);
        EXPECT_EQ(b.domande.back(), domanda);
        EXPECT_EQ(b.predefiniti.back(), 2) << "opens on staying";
        EXPECT_EQ(b.NomeFronte(), QStringLiteral("TestAttuatori"));
        EXPECT_EQ(scritture(), inviate) << "Cancel sends nothing";
        if (c.rifiutoPerSempre) {
            // The ECU refusing or silent for good: No closes the screen, the ECU keeping what it holds.
            const Impostazioni tenute = ecu.impostazioniScritte;
            b.risposta = [](const QString &) { return shell::Risposta::No; };
            detti = b.domande.size();
            b.Tasto(Qt::Key_Escape);
            ASSERT_TRUE(AlMenu(b, 20000)) << Traccia(b);
            ASSERT_EQ(b.domande.size(), detti + 1) << nuovi(detti);
            EXPECT_EQ(b.domande.back(), domanda);
            EXPECT_EQ(scritture(), inviate) << "No sends nothing";
            EXPECT_EQ(ecu.impostazioniScritte, tenute);
            continue;
        }
        // Yes, the ECU answering: the settings read at the opening back, the menu.
        b.ecu.cancelloRegole();
        b.risposta = {};
        detti = b.domande.size();
        b.Tasto(Qt::Key_Escape);
        ASSERT_TRUE(AlMenu(b, 60000)) << Traccia(b);
        ASSERT_EQ(b.domande.size(), detti + 1) << nuovi(detti);
        EXPECT_EQ(b.domande.back(), domanda);
        EXPECT_GT(scritture(), inviate) << "sent again";
        EXPECT_EQ(ecu.impostazioniScritte, lette);
    }
}

} // namespace uscitanonpresamenu

namespace uscitanonpresamenu {

// An edit given up without an answer, then read back: the installer is told what the ECU turned
// out to hold. The simulated ECU carries out a write it leaves unanswered (held), neither
// carries it out nor answers it (not held), or carries it out and then leaves the read-back
// unanswered too (not read back: what it holds is unknown, the working files keep theirs).
// The tank's set is read with one byte more than it is written with.
TEST(AbbandonoRiletto, AnEditGivenUpWithoutAnswer_ToldAsTheReadBackFoundIt)
{
    enum class Rilettura { Tenuta, NonTenuta, SenzaRisposta };
    struct CasoRiletto
    {
        const char *nome;
        Qt::Key opzione;
        const char *schermo;
        std::uint8_t lid;
        bool (*cambio)(platform::Form &);
        QString (*nomeVoce)(platform::Form &);
        Rilettura rilettura;
        const char *chiave;   // [INTERRUZIONI] key of what the installer is told
    };
    const CasoRiletto casi[] = {
        {"changeover, held", Qt::Key_F8, "Commutazione", 0xC3, &CambioCommutazione, &NomeCommutazione,
         Rilettura::Tenuta, "NONCONFERMATA"},
        {"changeover, not held", Qt::Key_F8, "Commutazione", 0xC3, &CambioCommutazione, &NomeCommutazione,
         Rilettura::NonTenuta, "NONPRESA"},
        {"changeover, read-back unanswered", Qt::Key_F8, "Commutazione", 0xC3, &CambioCommutazione, &NomeCommutazione,
         Rilettura::SenzaRisposta, "NONRILETTA"},
        {"tank, held", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio, &NomeTempoSerbatoio, Rilettura::Tenuta,
         "NONCONFERMATA"},
        {"tank, not held", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio, &NomeTempoSerbatoio,
         Rilettura::NonTenuta, "NONPRESA"},
        {"tank, read-back unanswered", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio, &NomeTempoSerbatoio,
         Rilettura::SenzaRisposta, "NONRILETTA"},
    };
    for (const CasoRiletto &c : casi) {
        SCOPED_TRACE(c.nome);
        BancoGuidato b;
        ASSERT_NO_FATAL_FAILURE(Apro(b, c.opzione, c.schermo));
        if (c.rilettura == Rilettura::NonTenuta)
            b.ecu.aggiungoServizio(0x3B, c.lid, [](ecusim::EcuSimulata &, const QByteArray &) {
                return std::optional<QByteArray>();
            });
        else
            b.ecu.aggiungoRegola({0x3B, c.lid, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
        const qsizetype detti = b.domande.size();
        ASSERT_TRUE(c.cambio(*b.Fronte()));
        const QString nome = c.nomeVoce(*b.Fronte());
        // Given up, the write waits for its read-back: once the link is up again the screen's
        // start list is read first, then the read-back, which is left unanswered.
        ASSERT_TRUE(b.Avanzo(60000, [] { return !kline::stato().Riletture.isEmpty(); })) << Traccia(b);
        const qsizetype letture = b.ecu.richieste.count(QByteArray(1, char(0x21)) + char(c.lid));
        if (c.rilettura == Rilettura::SenzaRisposta)
            b.ecu.aggiungoRegola({0x21, c.lid, ecusim::TipoGuasto::Silenzio, 0, 1, 1});
        ASSERT_TRUE(b.Avanzo(60000, [&] { return b.domande.size() > detti && Libero(b); })) << Traccia(b);
        EXPECT_GT(b.ecu.richieste.count(QByteArray(1, char(0x21)) + char(c.lid)), letture) << "read back";
        const QString motivo = kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura);
        const QStringList nuovi = b.domande.mid(detti);
        ASSERT_EQ(nuovi.size(), 1) << nuovi.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(nuovi.front(), kline::TestoInterruzione(c.chiave, {nome, motivo})) << Traccia(b);
        b.ecu.cancelloRegole();
    }
}

} // namespace uscitanonpresamenu

namespace uscitanonpresamenu {

// Every parameter record the simulated ECU's memory holds, as the working file writes it
// (the one the reading marks left out).
std::vector<double> RecordEcu(BancoGuidato &b)
{
    std::vector<double> valori;
    for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n) {
        const std::uint16_t parola = b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        valori.push_back(n == ecu::FileParametri::RecordLetturaDaEcu ? 0
                                                                    : ecu::ParolaInValore(parola, !ecu::FileParametri::SenzaSegno(n)));
    }
    return valori;
}

// Every parameter record of the working file but the one the reading marks.
std::vector<double> RecordLavoro(BancoGuidato &b)
{
    ecu::FileRecord parametri(b.ambiente.cartella.path() + QStringLiteral("/ORBMAPPA.TMP"),
                              ecu::FileRecord::Apertura::Lettura);
    std::vector<double> valori;
    for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n)
        valori.push_back(n == ecu::FileParametri::RecordLetturaDaEcu ? 0 : parametri.Valore(n).value_or(-1e9));
    return valori;
}

// A leaving with Yes whose write the ECU does not answer, then read back. The simulated ECU
// carries out the write (or not) and leaves the read-back unanswered or refuses it: what it
// holds of the set is unknown, and the leaving says so, naming the set and why, and how to
// learn it; the working file keeps the values the ECU last confirmed, never called what the
// ECU holds. For contrast, a write neither carried out nor answered whose read-back finds it
// missing: not taken, the working file equal to the ECU. The MAP and throttle screens write
// only on leaving; the tank's leaving sends its set again after the edit was taken (its read
// answer carries one byte more). The changeover and self-adaptivity screens write each edit as
// it is made and their leaving (Yes) only saves: they tell the edit whose write went
// unanswered and whose read-back was refused (a refusal keeps the link up, so no read of the
// set follows it). The installation screen ends its leaving itself.
TEST(UscitaNonRiletta, AWriteNotAnsweredAndNotReadBack_TheLeavingTellsItAsUnknown_TheFileKeepsTheLastConfirmed)
{
    enum class Rilettura { Risposta, Silenzio, Rifiuto };
    struct CasoUscita
    {
        const char *nome;
        Qt::Key opzione;
        const char *schermo;
        std::uint8_t lid;
        bool (*cambio)(platform::Form &);
        QString (*nomeVoce)(platform::Form &);   // the LID's name when null
        bool eseguita;                           // the ECU carries out the write it does not answer
        Rilettura rilettura;
        const char *chiave;                      // [INTERRUZIONI] key of the leaving's message
        // The write that goes unanswered is the edit's own, as it is made; otherwise the
        // leaving's, the change made (and taken, where the screen writes it at once) first.
        bool scritturaDellaModifica = false;
        // The reads of the set the screen makes, once the link is up again, before the
        // read-back.
        int letturePrima = 0;
        // The working parameter file cannot be written: the message gives why, and the
        // ECU-changed mark stays clear, the ECU having confirmed nothing.
        bool nonSalvato = false;
        const char *domanda = "SEGNALAZIONE_55";   // the leaving's question ([SEGNALAZIONI])
    };
    using R = Rilettura;
    const CasoUscita casi[] = {
        {"throttle, read-back unanswered", Qt::Key_F4, "T_TPS", 0xCC, &CambioTPS, nullptr, true, R::Silenzio,
         "USCITANONRILETTA"},
        {"MAP, read-back unanswered", Qt::Key_F6, "T_MAP", 0xD9, &CambioMap, nullptr, true, R::Silenzio,
         "USCITANONRILETTA"},
        {"MAP, read-back unanswered, the working file not written", Qt::Key_F6, "T_MAP", 0xD9, &CambioMap, nullptr, true,
         R::Silenzio, "USCITANONRILETTANONSALVATA", false, 0, true},
        {"tank, read-back unanswered", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio, nullptr, true, R::Silenzio,
         "USCITANONRILETTA", false, 1},
        {"changeover, the edit's write unanswered, its read-back refused", Qt::Key_F8, "Commutazione", 0xC3,
         &CambioCommutazione, &NomeCommutazione, true, R::Rifiuto, "USCITANONRILETTA", true, 1},
        {"installation, read-back unanswered", Qt::Key_F1, "T_Impianto", 0xC5, &CambioCilindrata, nullptr, true,
         R::Silenzio, "USCITANONRILETTA", false, 0, false, "SEGNALAZIONE_85"},
        // Once the link is up again the self-adaptivity reads its 49 rows (0x10 to 0x40) first:
        // a row its write changed would be read there, so this write is not carried out.
        {"self-adaptivity, the row's write unanswered, its read-back refused", Qt::Key_F12, "Arricchim", 0xBC,
         &CambioRigaArricchimento, &NomeRigaArricchimentoPrima, false, R::Rifiuto, "USCITANONRILETTA", true, 49},
        {"MAP, not held", Qt::Key_F6, "T_MAP", 0xD9, &CambioMap, nullptr, false, R::Risposta, "USCITANONPRESA"},
    };
    for (const CasoUscita &c : casi) {
        SCOPED_TRACE(c.nome);
        BancoGuidato b;
        ASSERT_NO_FATAL_FAILURE(Apro(b, c.opzione, c.schermo));
        const QString salvati = kline::TestoInterruzione("USCITANONPRESA").section(QStringLiteral("%1"), 0, 0);
        const QString motivo = kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura);
        const auto guasto = [&] {
            if (c.eseguita)
                b.ecu.aggiungoRegola({0x3B, c.lid, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
            else
                b.ecu.aggiungoServizio(0x3B, c.lid, [](ecusim::EcuSimulata &, const QByteArray &) {
                    return std::optional<QByteArray>();
                });
        };
        // The read-back, once the write is given up.
        const auto rilettura = [&] {
            ASSERT_TRUE(b.Avanzo(60000, [] { return !kline::stato().Riletture.isEmpty(); })) << Traccia(b);
            const auto letture = [&] {
                return std::count_if(b.ecu.richieste.begin(), b.ecu.richieste.end(), [&](const QByteArray &r) {
                    return r.startsWith(QByteArray(1, char(0x21)) + char(c.lid));
                });
            };
            const auto prima = letture();
            if (c.rilettura == R::Silenzio)
                b.ecu.aggiungoRegola({0x21, c.lid, ecusim::TipoGuasto::Silenzio, 0, c.letturePrima, 1});
            else if (c.rilettura == R::Rifiuto)
                b.ecu.aggiungoRegola({0x21, c.lid, ecusim::TipoGuasto::Negativa, 0x22, c.letturePrima, 1});
            ASSERT_TRUE(b.Avanzo(60000, [&] { return letture() > prima && kline::stato().Riletture.isEmpty(); }))
                << "read back: " << Traccia(b);
        };
        std::vector<double> confermati;
        if (c.scritturaDellaModifica) {
            confermati = RecordEcu(b);
            guasto();
            ASSERT_TRUE(c.cambio(*b.Fronte())) << Traccia(b);
            ASSERT_NO_FATAL_FAILURE(rilettura());
            ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
        } else {
            ASSERT_TRUE(c.cambio(*b.Fronte())) << Traccia(b);
            ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
            confermati = RecordEcu(b);
            guasto();
        }
        const QString nome = c.nomeVoce ? c.nomeVoce(*b.Fronte()) : kline::NomeInsieme(QByteArray(1, char(0x3B)) + char(c.lid));
        const qsizetype detti = b.domande.size();
        const QString file = b.ambiente.cartella.path() + QStringLiteral("/ORBMAPPA.TMP");
        {
            std::optional<provasalvataggio::GuastoSuFile> bloccato;
            if (c.nonSalvato)
                bloccato.emplace(provasalvataggio::Guasto::CartellaBloccata, file);
            b.Tasto(Qt::Key_Escape);
            if (!c.scritturaDellaModifica) {
                ASSERT_NO_FATAL_FAILURE(rilettura());
            }
            ASSERT_TRUE(b.Avanzo(180000, [&] {
                return shell::MenuCaricato() && b.NomeFronte().isEmpty() && b.domande.size() > detti + 1;
            })) << Traccia(b);
        }
        b.ecu.cancelloRegole();
        // The question, then the leaving's one message.
        const QStringList nuovi = b.domande.mid(detti);
        ASSERT_EQ(nuovi.size(), 2) << nuovi.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(nuovi.front(), shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(c.domanda)));
        const QString detto = nome + QStringLiteral(" (") + motivo + u')';
        if (c.nonSalvato) {
            const QString perche = provasalvataggio::Motivo(provasalvataggio::Guasto::CartellaBloccata, file);
            EXPECT_TRUE(nuovi.back().startsWith(kline::TestoInterruzione(c.chiave).section(QStringLiteral("%1"), 0, 0) + detto))
                << nuovi.back().toStdString();
            EXPECT_TRUE(nuovi.back().contains(perche)) << nuovi.back().toStdString();
            EXPECT_FALSE(shell::stato().ParametriModificati);
        } else {
            EXPECT_EQ(nuovi.back(), kline::TestoInterruzione(c.chiave, {detto})) << nuovi.back().toStdString();
        }
        if (c.rilettura != R::Risposta) {
            EXPECT_FALSE(nuovi.back().contains(salvati)) << nuovi.back().toStdString();
        }
        if (!c.eseguita)
            EcuUgualeAlFile(b);
        // The working file keeps the values the ECU last confirmed.
        const std::vector<double> nelFile = RecordLavoro(b);
        for (std::size_t n = 0; n < nelFile.size(); ++n)
            EXPECT_EQ(nelFile[n], confermati[n]) << "record " << n + 1;
    }
}

} // namespace uscitanonpresamenu

namespace uscitanonpresamenu {

// The save screen opened by F4 with the fuel folder chosen and the four names typed.
screens::SalvaORB *SalvataggioPronto(BancoGuidato &b)
{
    b.Tasto(Qt::Key_F4);
    if (!b.Avanzo(20000, [&b] { return b.NomeFronte() == QStringLiteral("SalvaORB"); }))
        return nullptr;
    auto *salva = dynamic_cast<screens::SalvaORB *>(b.Fronte());
    b.ecu.live().statoCentralina[0] = 0;
    if (!b.Avanzo(5000, [&] { return salva->SalvaF.isEnabled(); }))
        return nullptr;
    const QStringList carburanti = salva->LMappe.childKeys(salva->LMappe.rootKeys().value(0));
    if (carburanti.isEmpty())
        return nullptr;
    salva->Scelta().ClickNodo(carburanti.front());
    for (auto [casella, testo] : {std::pair{&salva->NomeMarca, QStringLiteral("DEMO")},
                                  std::pair{&salva->NomeModello, QStringLiteral("PANDA")},
                                  std::pair{&salva->NomeCentralina, QStringLiteral("V93")},
                                  std::pair{&salva->NomeOrbMod, QStringLiteral("PROVA")}}) {
        casella->setFocus(Qt::OtherFocusReason);
        casella->selectAll();
        b.Scrivo(testo);
    }
    return salva;
}

// A set a leaving left unknown (its exit write carried out but never answered, its read-back
// never answered) or not kept (taken by the ECU, the working file not writable): the working
// file holds the older value while the ECU holds the new. The save screen met next never files
// and writes that value back as if it were the ECU's: Save names the set and asks, No by
// default; No files and sends nothing, the screen stays; Yes files and writes the working
// files' value knowingly, and once it is written back nothing is asked any more.
TEST(SalvataggioDopoUscitaIncerta, TheSaveScreenNamesTheSetAndAsks_NoFilesAndSendsNothing)
{
    struct CasoIncerto
    {
        const char *nome;
        bool ignoto;   // unknown; otherwise not kept
        const char *chiave;
    };
    for (const CasoIncerto &c : {CasoIncerto{"unknown", true, "INCERTI.IGNOTI"},
                                 CasoIncerto{"not kept", false, "INCERTI.NONTENUTI"}}) {
        SCOPED_TRACE(c.nome);
        BancoGuidato b;
        ASSERT_NO_FATAL_FAILURE(Apro(b, Qt::Key_F6, "T_MAP"));
        const auto parola = [&b] { return std::int16_t(b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(410))); };
        const std::int16_t prima = parola();
        ASSERT_NE(prima, 400);
        ASSERT_TRUE(CambioMap(*b.Fronte()));
        const QString file = b.ambiente.cartella.path() + QStringLiteral("/ORBMAPPA.TMP");
        {
            std::optional<provasalvataggio::GuastoSuFile> bloccato;
            if (c.ignoto)
                b.ecu.aggiungoRegola({0x3B, 0xD9, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
            else
                bloccato.emplace(provasalvataggio::Guasto::CartellaBloccata, file);
            b.Tasto(Qt::Key_Escape);
            if (c.ignoto) {
                ASSERT_TRUE(b.Avanzo(60000, [] { return !kline::stato().Riletture.isEmpty(); })) << Traccia(b);
                b.ecu.aggiungoRegola({0x21, 0xD9, ecusim::TipoGuasto::Silenzio, 0, 0, 1});
            }
            ASSERT_TRUE(AlMenu(b, 180000)) << Traccia(b);
            ASSERT_TRUE(b.Avanzo(60000, [] { return kline::stato().PossoInviare && kline::stato().Riletture.isEmpty(); }));
        }
        b.ecu.cancelloRegole();
        EXPECT_EQ(parola(), 400);
        ecu::FileRecord parametri(file, ecu::FileRecord::Apertura::Lettura);
        EXPECT_EQ(parametri.Valore(410).value_or(-1e9), prima);

        screens::SalvaORB *salva = SalvataggioPronto(b);
        ASSERT_NE(salva, nullptr) << Traccia(b);
        const QString nome = kline::NomeInsieme(QByteArray(1, char(0x3B)) + char(0xD9));
        const QString domanda = shell::CompongoTesto(QStringLiteral("SalvaORB"), QString::fromLatin1(c.chiave), {nome});
        ASSERT_FALSE(domanda.contains(QLatin1String(c.chiave)));
        b.risposta = [&domanda](const QString &t) { return t == domanda ? shell::Risposta::No : shell::Risposta::Si; };
        const qsizetype detti = b.domande.size();
        const qsizetype inviate = b.ecu.richieste.size();
        b.Premo(salva->SalvaF);
        b.Avanzo(2000);
        ASSERT_EQ(b.domande.mid(detti), QStringList{domanda});
        EXPECT_EQ(b.predefiniti.back(), 1) << "No by default";
        // Nothing filed, nothing of the write-back sent: the choice stays.
        for (qsizetype i = inviate; i < b.ecu.richieste.size(); ++i)
            EXPECT_NE(std::uint8_t(b.ecu.richieste[i].at(0)), 0x27) << "security access sent";
        EXPECT_EQ(parola(), 400);
        EXPECT_TRUE(salva->SalvaF.isVisible() && salva->SalvaF.isEnabled());

        // Yes: filed and written back with the working files' value, knowingly.
        b.risposta = {};
        b.Premo(salva->SalvaF);
        ASSERT_TRUE(b.Avanzo(600000, [&] { return salva->TastoOK.isVisible() && salva->TastoOK.isEnabled(); }))
            << Traccia(b) << salva->Segnalazione.Caption().toStdString() << " / " << salva->Segnalazione1.Caption().toStdString();
        EXPECT_EQ(b.domande.mid(detti).count(domanda), 2);
        EXPECT_EQ(parola(), prima);
        EXPECT_TRUE(shell::stato().InsiemiIncerti.empty());
    }
}

} // namespace uscitanonpresamenu

namespace uscitanonpresamenu {

// The lambda screen's Yes with record 163 holding bit 6 (0x5D, as the ECU may hold it): the save
// clears that bit, and the exit writes of both probes carry 163 as the save leaves it (0x1D),
// so that the ECU and the working file hold one value.
TEST(UscitaLambdaSi, TheExitWritesCarryRecord163AsTheSaveLeavesIt_TheEcuAndTheFileHoldOneValue)
{
    BancoGuidato b;
    ASSERT_NO_FATAL_FAILURE(Apro(b, Qt::Key_F5, "T_Lambda"));
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(AlMenu(b, 20000)) << Traccia(b);
    // The ECU holds bit 6 now: the screen opened again reads it.
    b.ecu.memoria().ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(163), 0x5D);
    ASSERT_NO_FATAL_FAILURE(Opzione(b, Qt::Key_F5));
    ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QStringLiteral("T_Lambda"); })) << Traccia(b);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
    ASSERT_EQ(ecu::parametri().AbilSensoriLambda.Valore, 0x5D);
    ASSERT_TRUE(CambioLambda(*b.Fronte()));
    ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
    const qsizetype inviate = b.ecu.richieste.size();
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(AlMenu(b, 60000)) << Traccia(b);
    std::vector<int> sonde;
    for (qsizetype i = inviate; i < b.ecu.richieste.size(); ++i) {
        const QByteArray &r = b.ecu.richieste[i];
        if (r.size() > 3 && std::uint8_t(r[0]) == 0x3B && std::uint8_t(r[1]) == 0xBA) {
            sonde.push_back(std::uint8_t(r[2]));
            EXPECT_EQ(std::uint8_t(r[3]), 0x1D) << "probe " << int(std::uint8_t(r[2]));
        }
    }
    EXPECT_EQ(sonde, (std::vector<int>{0, 1}));
    EXPECT_EQ(b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(163)) & 0xFF, 0x1D);
    EcuUgualeAlFile(b);
}

} // namespace uscitanonpresamenu

namespace uscitanonpresamenu {

// The changeover screen left with Esc from a box after an edit the ECU took: the box losing the
// focus to Esci sends nothing, so nothing goes between Esc and the question; Yes then saves
// what the ECU holds and sends nothing either.
TEST(UscitaCommutazioneEsc, EscFromABoxAfterATakenEdit_NothingSentBeforeTheQuestionNorAfterYes)
{
    BancoGuidato b;
    ASSERT_NO_FATAL_FAILURE(Apro(b, Qt::Key_F8, "Commutazione"));
    auto &s = dynamic_cast<screens::Commutazione &>(*b.Fronte());
    ASSERT_TRUE(CambioCommutazione(s));
    ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
    const auto scrittureC3 = [&b](qsizetype da, qsizetype a) {
        return std::count_if(b.ecu.richieste.begin() + da, b.ecu.richieste.begin() + a, [](const QByteArray &r) {
            return r.size() > 1 && std::uint8_t(r[0]) == 0x3B && std::uint8_t(r[1]) == 0xC3;
        });
    };
    ASSERT_EQ(scrittureC3(0, b.ecu.richieste.size()), 1);
    s.DatoComm(0).setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(b.Avanzo(200, [&] { return s.DatoComm(0).hasFocus(); }));
    const qsizetype prima = b.ecu.richieste.size();
    std::optional<qsizetype> allaDomanda;
    b.risposta = [&](const QString &) {
        allaDomanda = b.ecu.richieste.size();
        return shell::Risposta::Si;
    };
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(AlMenu(b, 60000)) << Traccia(b);
    ASSERT_TRUE(allaDomanda.has_value());
    EXPECT_EQ(scrittureC3(prima, *allaDomanda), 0) << "sent between Esc and the question";
    EXPECT_EQ(scrittureC3(prima, b.ecu.richieste.size()), 0) << "sent after Yes";
    EcuUgualeAlFile(b);
}

} // namespace uscitanonpresamenu

namespace uscitanonpresamenu {

// A screen that writes each edit as it is made, left with Yes while the ECU has not answered
// that edit's write: the ECU silent to the set's writes, the edit made, the link repeating it,
// Esc, Yes, and the ECU answering the repeat that follows. The leaving goes on from the late
// confirmation: the working files equal the ECU, and the next write-back from the save screen
// keeps what the ECU took.
TEST(UscitaConfermaTardiva, TheEditConfirmedAfterYes_TheWorkingFilesEqualTheEcu_TheWriteBackKeepsIt)
{
    struct CasoTardivo
    {
        const char *nome;
        Qt::Key opzione;
        const char *schermo;
        std::uint8_t lid;
        bool (*cambio)(platform::Form &);
    };
    const CasoTardivo casi[] = {
        {"tank", Qt::Key_F2, "Serbatoio", 0xB6, &CambioTempoSerbatoio},
        {"changeover", Qt::Key_F8, "Commutazione", 0xC3, &CambioCommutazione},
        {"transients", Qt::Key_F9, "TranRil", 0xD7, &CambioFreddo},
        {"deformation", Qt::Key(Qt::Key_F1 + 12), "Deformazione", 0xBA, &CambioDeformazione},
        {"deformation map row", Qt::Key(Qt::Key_F1 + 12), "Deformazione", 0xB5, &CambioRigaDeformazione},
        {"auto-mapping modes", Qt::Key_F10, "ModiLight", 0xD0, &CambioMarcia},
    };
    for (const CasoTardivo &c : casi) {
        SCOPED_TRACE(c.nome);
        BancoGuidato b;
        ASSERT_NO_FATAL_FAILURE(Apro(b, c.opzione, c.schermo));
        const std::vector<double> prima = RecordEcu(b);
        // The edit's write and its first repeat unanswered (the ECU carries them out), the
        // second repeat answered.
        b.ecu.aggiungoRegola({0x3B, c.lid, ecusim::TipoGuasto::Silenzio, 0, 0, 2});
        ASSERT_TRUE(c.cambio(*b.Fronte())) << Traccia(b);
        // The status line repeats the write.
        ASSERT_TRUE(b.Avanzo(60000, [] { return kline::CodaDaRipetere() || kline::stato().CodaSeguita.Tentativi > 0; }))
            << Traccia(b);
        const qsizetype detti = b.domande.size();
        b.Tasto(Qt::Key_Escape);
        ASSERT_TRUE(b.Avanzo(2000, [&] { return b.domande.size() > detti; })) << Traccia(b);
        ASSERT_EQ(b.domande.value(detti), shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_55")));
        ASSERT_TRUE(AlMenu(b, 180000)) << Traccia(b);
        ASSERT_TRUE(b.Avanzo(60000, [] { return kline::stato().PossoInviare && kline::stato().Riletture.isEmpty(); }));
        // Taken after all: the leaving has nothing to tell.
        EXPECT_EQ(b.domande.size(), detti + 1) << b.domande.mid(detti).join(QStringLiteral(" / ")).toStdString();
        const std::vector<double> dopo = RecordEcu(b);
        EXPECT_NE(dopo, prima) << "the edit reached the ECU";
        EcuUgualeAlFile(b);
        EXPECT_TRUE(shell::stato().InsiemiIncerti.empty());

        // The next write-back keeps what the ECU took.
        screens::SalvaORB *salva = SalvataggioPronto(b);
        ASSERT_NE(salva, nullptr) << Traccia(b);
        b.Premo(salva->SalvaF);
        ASSERT_TRUE(b.Avanzo(600000, [&] { return salva->TastoOK.isVisible() && salva->TastoOK.isEnabled(); }))
            << Traccia(b) << salva->Segnalazione.Caption().toStdString();
        EXPECT_EQ(RecordEcu(b), dopo);
    }
}

} // namespace uscitanonpresamenu


namespace uscitanonpresamenu {

// The changeover screen's boxes typed and left with Tab, as the installer does.
void TabDaCasella(BancoGuidato &b, platform::TextBox &box, const QString &testo)
{
    box.setFocus(Qt::OtherFocusReason);
    b.Avanzo(100, [&box] { return box.hasFocus(); });
    b.Scrivo(QStringLiteral(" ") + testo);
    b.Tasto(Qt::Key_Tab);
}

// Changeover, one opening: an edit the ECU took, then the next one refused. The refusal is told
// at once in a message naming the setting and the reason, the box keeps the value typed,
// marked, and the ECU keeps what it took.
TEST(CommutazioneRifiutoDopoConferma, TheRefusalToldAtOnceByTheSetting_TheTypedValueStaysMarked)
{
    BancoGuidato b;
    ASSERT_NO_FATAL_FAILURE(Apro(b, Qt::Key_F8, "Commutazione"));
    auto &s = dynamic_cast<screens::Commutazione &>(*b.Fronte());
    const auto parola = [&b](int record) { return b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(record)); };
    const std::uint16_t prima = parola(204);
    TabDaCasella(b, s.DatoComm(0), QStringLiteral("12"));
    ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
    const std::uint16_t preso = parola(201);
    b.ecu.aggiungoRegola({0x3B, 0xC3, ecusim::TipoGuasto::Negativa, 0x22, 0, 1});
    const qsizetype detti = b.domande.size();
    TabDaCasella(b, s.DatoComm(3), QStringLiteral("20"));
    ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
    const QStringList nuovi = b.domande.mid(detti);
    ASSERT_EQ(nuovi.size(), 1) << nuovi.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(nuovi[0].contains(s.NomeVoce(3))) << nuovi[0].toStdString();
    EXPECT_TRUE(nuovi[0].contains(kline::TestoRispostaNegativa(0x22))) << nuovi[0].toStdString();
    EXPECT_EQ(s.DatoComm(3).Text().trimmed(), QStringLiteral("20"));
    EXPECT_EQ(s.DatoComm(3).BackColor(), screens::ColoreNonPreso);
    EXPECT_EQ(s.DatoComm(0).Text().trimmed(), QStringLiteral("12"));
    EXPECT_EQ(parola(204), prima);
    EXPECT_EQ(parola(201), preso);
}

// Changeover, the advanced page: Esc there does nothing (Exit is greyed), and its Cancel takes
// back nothing the page sent: the message line names the settings that keep the values typed.
TEST(CommutazioneAvanzateAnnulla, CancelSaysWhatStaysInTheEcu_EscDoesNothingThere)
{
    BancoGuidato b;
    ASSERT_NO_FATAL_FAILURE(Apro(b, Qt::Key_F8, "Commutazione"));
    auto &s = dynamic_cast<screens::Commutazione &>(*b.Fronte());
    const auto scrittureC3 = [&b] {
        return std::count_if(b.ecu.richieste.begin(), b.ecu.richieste.end(), [](const QByteArray &r) {
            return r.size() > 1 && std::uint8_t(r[0]) == 0x3B && std::uint8_t(r[1]) == 0xC3;
        });
    };
    // Cancel with nothing changed on the page says nothing.
    b.Premo(s.Avanzate);
    ASSERT_TRUE(s.BoxCom(1).isVisible());
    b.Premo(s.TastoAnnullaR);
    EXPECT_TRUE(s.Segnalazione.Caption().isEmpty()) << s.Segnalazione.Caption().toStdString();

    b.Premo(s.Avanzate);
    ASSERT_TRUE(s.BoxCom(1).isVisible());
    const QString altro = AltroValore(s.DatoComm(5), QStringLiteral("3"), QStringLiteral("4"));
    TabDaCasella(b, s.DatoComm(5), altro);
    ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
    ASSERT_EQ(scrittureC3(), 1) << "the box's edit written as it was left";
    const std::vector<double> nellEcu = RecordEcu(b);
    const qsizetype detti = b.domande.size();
    b.Tasto(Qt::Key_Escape);
    b.Avanzo(500);
    EXPECT_EQ(b.domande.size(), detti) << "Esc on the advanced page asks nothing";
    EXPECT_EQ(b.NomeFronte(), QStringLiteral("Commutazione"));
    EXPECT_TRUE(s.BoxCom(1).isVisible());

    b.Premo(s.TastoAnnullaR);
    ASSERT_TRUE(Fermo(b, 60000)) << Traccia(b);
    EXPECT_FALSE(s.BoxCom(1).isVisible());
    EXPECT_EQ(s.Segnalazione.Caption(),
              shell::CompongoTesto(QStringLiteral("Commutazione"), QStringLiteral("ANNULLAAVANZATE"), {s.NomeVoce(5)}));
    EXPECT_FALSE(s.Segnalazione.Caption().contains(QStringLiteral("ANNULLAAVANZATE")));
    // Nothing put back: the ECU holds what the page sent.
    EXPECT_EQ(RecordEcu(b), nellEcu);
    EXPECT_EQ(s.DatoComm(5).Text().trimmed(), altro);
}

} // namespace uscitanonpresamenu
