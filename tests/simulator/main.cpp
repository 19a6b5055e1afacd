// ecusim: a simulated ECU on a pseudo-terminal. Prints the slave path, then serves it until
// stopped. Its memory (flash and map memory) is one, held as the memory image is: each word
// high byte first, as the S-record files and the map-memory writes carry it; the commands
// dump bytes in that order and print and compare words as values, as the tool reads them.
// Commands on standard input, one a line:
//   profile <name>     play another ECU profile (names listed by --help), with the serial
//                      number --serial or a serial command gave, if any
//   serial <number>    the serial number the identification answers from now (11 characters)
//   silent / answer    stop answering / answer again
//   status <n>         status byte of the keep-alive answers
//   fault <service>[:<lid>] <kind> [parameter] [times] [skip]   add a fault rule: requests
//                      of the service (hex, 0 any; with the LID or sub-function after ":")
//                      get the fault `times` times (-1 or absent: always) after the first
//                      `skip` matches (kinds: silence, late, checksum, address, split, join,
//                      echo, truncate, partial, dead, negative, byte; negative takes the code
//                      in hex, byte <index>:<hex value>: "fault 34 byte 1:80" answers 0x74 0x80)
//   clear              remove the fault rules
//   routine check <n>  status byte (hex) of the check routine's result 0x73 0x01 (default 00);
//                      "none" answers 0x73 0x01 without a status
//   routine busy <n>   the next n check results answered 0x7F 0x33 0x21 (busy) first
//   routine pending <n>  the next n erase results answered 0x7F 0x33 0x78 (pending) first
//   flash dump <from> <to> <file>   the flash's bytes from one address to the other (hex) into a
//                      file, as the memory image holds them (to compare with the S2 data of
//                      a set: objcopy -I srec -O binary <set>.F93 then cmp)
//   set <image> <maps>  whether the flash (E0000..E3FF0) and the map memory hold a calibration
//                      set: its S-record file and its map member, word by word as the tool
//                      reads them; "set equal" or the first difference
//   flash [<from> <to>]  whether the flash reads 0xFF from one address to the other (hex,
//                      default the whole flash E0000..FBFF0), else the first byte that does not
//   engine <state>     engine held off, idle or run in the live data (off and idle with the
//                      throttle released; the road of an auto-mapping run goes before it), in
//                      word 0 of the status answer and in the installation record's status
//                      byte 0 (0, 1, 2); script: back to the run (word 0 = 2)
//   lock on|off        bit 0 of word 1 of the status answer (the settings locked)
//   word <i> <n>       status byte i (0..5) of the status answer 0x61 0xA7
//   pulses <n>         the RPM-signal pulse count of the 0xA4 record over 30 injections (script:
//                      the run's, 60: 2 pulses per engine cycle)
//   injectors <n>      the injector count of the 0xA4 record (script: the run's)
//   tank <mV>          the tank level sensor's voltage of the live records 0x37 and 0xA1
//                      (0..65535; script: the run's); on model 93 the tank screen takes it as
//                      the empty or full voltage only while bit 0 of status word 1 is set
//                      (`lock on`)
//   record <n> [<m>]   parameter records n..m of the memory image, as signed words
//   image <file>       the parameter area of the memory image written to a file, as the
//                      memory holds it: each word high byte first as the S-record files carry
//                      it (to compare with a read image: objcopy -I srec -O binary <set>.F93
//                      then cmp)
//   fill <n> <m> <v>   parameter records n..m of the memory image set to the word v (-32768..
//                      65535), e.g. "fill 513 930 0" for a diagnosis area every check accepts
//   throttle <counts>  throttle sensor reading of the live data held at 0..1023; script: back
//                      to the run; learn [inverted]: the throttle self-learning's run from now
//                      (idle 16 s, three full presses; the inverted sensor's twin), the ECU
//                      status reporting the engine idling; noise <n>: n counts of noise (0..50,
//                      0 none) on every reading, n above and n below in turn, and in the
//                      learning's run a pedal that comes back n counts short of its idle
//   lambda run [<rpm> [<low> <high> [<period>]]]   the lambda self-learning's run from now:
//                      the engine speed held (3000), both probe signals swinging between
//                      two levels (100 and 800 mV) with a period in s (1), the ECU status
//                      word 0 = 1; script: back to the run
//   lambda leave <s> [<rpm>]   during that run the engine speed leaves the learning's window
//                      for s seconds from now (at 1500 rpm)
//   actuators <n> <d>  injector count and delay of the actuator-test settings answer
//   actuators          the settings answered, the last ones written, the actuator driven
//   actuator state <n> state byte of the actuator-control answers (bit 0: changeover switch)
//   actuator refuse <id>|none   refuse the control of that identifier (hex), or none
//   actuator stray <id>|off     answer every control with that identifier (hex), or the asked
//   test <addr> <n>    the test message's value at an ECU address (hex), in every sample
//   test clear         the test message's values back to the engine's
//   test short <n>     the test message's answers keep n data bytes (-1: all)
//   cylinders <n> <mask>  the cylinder count and the mask of the cylinders injecting of the
//                      transient record 0xA3 (mask in hex); script: back to the run (four
//                      cylinders, one in turn skipping)
//   transient <n>      FLAGTRANS of the live data (script: the run's walk 0, 2, 3, 4, 5)
//   strategy <n>       the rpm-descent strategy state of 0xA3 (script: 0, 4, 5 in turn)
//   supply <n>         STATOALIM of the live data (script: the run's)
//   adaptivity m <n> | q <n>   the self-adaptivity values M and Q of the live record 0xAA
//   adaptivity point <row> <petrol column> <enrichment column>   its working point (bytes,
//                      16 and above are outside the maps); script: M and Q those of the
//                      light set, the point following engine speed, MAP and throttle
//   writes [n]         how many map and image writes were confirmed, and the last n of them
//                      (default 5) in hex, oldest first; writes clear forgets them
//   sets               the installation set as bytes, the breakpoint and injector sets as
//                      16-bit words, as the memory holds them (the breakpoints are the map
//                      memory's records 30-80; the installation set records 161-167, 251,
//                      113-115, 119-121 and 140-142; the injector set records 230-250)
//   faults             the fault memory: each stored code, its status and its context bytes
//   faults example     three stored faults (P1105 present, P1120 stored, P1335 test not done)
//   faults add <code> <status> [<9 context bytes>]   a stored fault (hex), context 0 if absent
//   faults many <n>    n stored faults (codes 2000, 2001...), all present
//   faults count <n>   the list answer announces n codes whatever it carries; stored: the
//                      count stored again
//   faults short <n>   the context answers keep n bytes (-1: whole)
//   faults clear       the memory emptied (as the clear request 0x14 does)
//   light              the fields of the light-mapping records 0xA8 and 0xA9 as they are answered
//   light sensors <n>  the sensor-enable byte of 0xA8 (bit 3 petrol pressure, 4 and 5 the lambda
//                      probes): the low byte of record 163, which the record reports
//   light fuel <n>     the fuel state of both records (1 petrol, 3 gas); script: the run's
//   light supply <n>   the changeover switch's state (0xA9 byte 5); script: the run's
//   light switch 0|1   the switch position (0xA9 byte 4, as a 0x3B 0xCE command leaves it); on
//                      the road of a run the car goes with it to petrol (0) or gas (1)
//                      Bytes 161, 163 and 164 of 0xA8 and the four thresholds of 0xA9 follow
//                      the image (records 161, 163, 164, 203, 204, 217, 222: the installation,
//                      line and changeover writes change them).
//   light road on|off  the road of an on-road auto-mapping run from its first stop (petrol idle,
//                      on petrol), or off: 0xA8 then reports the stop's engine speed and MAP, the
//                      petrol injection time a + b x MAP (on gas x the true factor / the factor
//                      last written with 0x3B 0x7C) and the fuel state, which a 0x3B 0xCE
//                      command moves to gas (1) or petrol (0)
//   light road next|<n>  the car to the next stop or to stop n (0..5: petrol idle, with loads,
//                      accelerated, gas accelerated, with loads, idle); `light road` prints it
//   light road noise <n>   bounded noise: up to n ticks, n mbar and 10 n rpm (0 off)
//   light road factor <n>  the true correction factor the loop converges to (1100 at start)
#include "EcuSimulata.h"
#include "ConfrontoSet.h"
#include "ImpiantoSimulato.h"
#include "LiveData.h"
#include "ServerPty.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <array>

#include <cstdio>
#include <map>
#include <unistd.h>

using namespace ecusim;

namespace {

const std::map<QString, TipoGuasto> &Tipi()
{
    static const std::map<QString, TipoGuasto> t = {
        {"silence", TipoGuasto::Silenzio}, {"late", TipoGuasto::Ritardo},
        {"checksum", TipoGuasto::ChecksumErrato}, {"address", TipoGuasto::IndirizzoErrato},
        {"split", TipoGuasto::Spezzata}, {"join", TipoGuasto::Unita}, {"echo", TipoGuasto::Eco},
        {"truncate", TipoGuasto::Troncata}, {"partial", TipoGuasto::TramaIncompleta},
        {"dead", TipoGuasto::LineaMorta}, {"negative", TipoGuasto::Negativa}, {"byte", TipoGuasto::ByteCambiato},
    };
    return t;
}

// The engine states of the "engine" command.
const std::map<QString, int> &StatiMotore()
{
    static const std::map<QString, int> s = {
        {"off", StatoMotore::Spento}, {"idle", StatoMotore::Minimo}, {"run", StatoMotore::InMoto}};
    return s;
}

QString Record(EcuSimulata &ecu, const QStringList &p)
{
    bool ok1 = false, ok2 = true;
    const int primo = p[1].toInt(&ok1);
    const int ultimo = p.size() > 2 ? p[2].toInt(&ok2) : primo;
    if (!ok1 || !ok2 || primo < 1 || ultimo < primo || ultimo > MemoriaEcu::ByteParametri / 2)
        return "bad record range";
    QStringList righe;
    for (int n = primo; n <= ultimo; ++n)
        righe << QStringLiteral("%1=%2").arg(n).arg(ecu.tarature().Record(n));
    return righe.join(' ');
}

QString Immagine(EcuSimulata &ecu, const QString &percorso)
{
    const QByteArray area = ecu.flash().Leggo(MemoriaEcu::InizioParametri, MemoriaEcu::ByteParametri);
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(area) != area.size() || !file.commit())
        return "cannot write " + percorso;
    return QStringLiteral("%1 bytes of the parameter area written").arg(area.size());
}

QString Riempio(EcuSimulata &ecu, const QStringList &p)
{
    bool ok1 = false, ok2 = false, ok3 = false;
    const int primo = p[1].toInt(&ok1);
    const int ultimo = p[2].toInt(&ok2);
    const int valore = p[3].toInt(&ok3);
    if (!ok1 || !ok2 || primo < 1 || ultimo < primo || ultimo > MemoriaEcu::ByteParametri / 2)
        return "bad record range";
    if (!ok3 || valore < -32768 || valore > 65535)
        return "bad word";
    for (int n = primo; n <= ultimo; ++n)
        ecu.tarature().Scrivo(n, valore);
    return QStringLiteral("records %1-%2 set").arg(primo).arg(ultimo);
}

// The test message's values by ECU address, as the "test" command sets them.
QString Prova(DatiLive &live, std::map<int, std::uint32_t> &valori, const QStringList &p)
{
    bool ok1 = false, ok2 = false;
    if (p.size() == 2 && p[1] == "clear") {
        valori.clear();
        return "test values cleared";
    }
    if (p.size() == 3 && p[1] == "short") {
        const int n = p[2].toInt(&ok1);
        if (!ok1 || n < -1)
            return "bad byte count";
        live.byteProva = n;
        return "test answers of " + p[2] + " bytes";
    }
    const int indirizzo = p.size() == 3 ? p[1].toInt(&ok1, 16) : -1;
    const std::uint32_t valore = p.size() == 3 ? p[2].toUInt(&ok2, 0) : 0;
    if (!ok1 || !ok2 || indirizzo < 0 || indirizzo > 0x3FFF)
        return "bad test value";
    valori[indirizzo] = valore;
    return "test value set";
}

// A set's data bytes as little-endian words (a last odd byte on its own).
QString Parole(const QByteArray &dati)
{
    QStringList w;
    for (int i = 0; i + 1 < dati.size(); i += 2)
        w << QString::number(std::uint8_t(dati[i]) | std::uint8_t(dati[i + 1]) << 8);
    if (dati.size() % 2)
        w << QString::number(std::uint8_t(dati.back()));
    return w.join(' ');
}

// The run of the throttle self-learning the "throttle learn" command started.
struct Apprendimento
{
    QElapsedTimer inizio;
    bool invertito = false;
};

// The actuator test's settings and control as the simulated ECU holds them.
QString Attuatori(EcuSimulata &ecu)
{
    const CommutazioneSimulata &c = ecu.commutazione();
    const AttuatoriSimulati &a = ecu.attuatori();
    const QString scritte = c.impostazioniScritte
                                ? QStringLiteral("mask 0x%1 delay %2").arg(c.impostazioniScritte->first, 2, 16, QLatin1Char('0')).arg(c.impostazioniScritte->second)
                                : QStringLiteral("none");
    const QString pilotato = a.pilotato ? QStringLiteral("0x%1").arg(*a.pilotato, 2, 16, QLatin1Char('0')) : QStringLiteral("none");
    return QStringLiteral("settings answered: %1 injectors, delay %2; last written: %3; driven: %4")
        .arg(c.numeroIniettori).arg(c.ritardo).arg(scritte, pilotato);
}

// The "actuator" commands: the answers' state byte, a refused identifier, a stray identifier.
QString Attuatore(AttuatoriSimulati &a, const QStringList &p)
{
    bool ok = false;
    if (p[1] == "state") {
        const int n = p[2].toInt(&ok, 0);
        if (!ok || n < 0 || n > 255)
            return "bad state byte";
        a.byteStato = std::uint8_t(n);
        return "actuator state set";
    }
    if (p[1] == "refuse" || p[1] == "stray") {
        const bool nessuno = p[2] == "none" || p[2] == "off";
        const int id = nessuno ? 0 : p[2].toInt(&ok, 16);
        if (!nessuno && (!ok || id < 0 || id > 255))
            return "bad identifier";
        if (p[1] == "stray") {
            a.identificatoreRisposta = nessuno ? std::nullopt : std::optional<int>(id);
            return nessuno ? "actuator answers as asked" : "actuator answers stray";
        }
        if (nessuno)
            a.rifiutati.clear();
        else
            a.rifiutati.insert(id);
        return nessuno ? "no actuator refused" : "actuator refused";
    }
    return "unknown command";
}

// The throttle reading the "throttle" command holds, or the learning run, or the script's.
// The run also has the ECU status answer report the engine idling (word 0 = 1); leaving it
// gives the word back the engine state held by "engine", or the running engine.
QString Farfalla(DatiLive &live, std::optional<int> &farfalla, int &rumore, const std::optional<int> &motore,
                 std::optional<Apprendimento> &apprendimento, const QStringList &p)
{
    // The noise goes with whatever the reading is, the learning's run included.
    if (p.size() == 3 && p[1] == "noise") {
        bool ok = false;
        const int n = p[2].toInt(&ok);
        if (!ok || n < 0 || n > 50)
            return "bad throttle noise";
        rumore = n;
        return "throttle noise " + p[2];
    }
    if (p.size() >= 2 && p[1] == "learn" && (p.size() == 2 || (p.size() == 3 && p[2] == "inverted"))) {
        farfalla.reset();
        live.statoCentralina[0] = std::uint8_t(StatoMotore::Minimo);
        apprendimento.emplace();
        apprendimento->inizio.start();
        apprendimento->invertito = p.size() == 3;
        return p.size() == 3 ? "throttle learn inverted" : "throttle learn";
    }
    if (p.size() != 2)
        return "bad throttle reading";
    if (apprendimento)
        live.statoCentralina[0] = std::uint8_t(motore.value_or(StatoMotore::InMoto));
    apprendimento.reset();
    if (p[1] == "script") {
        farfalla.reset();
        return "throttle script";
    }
    bool ok = false;
    const int conteggi = p[1].toInt(&ok);
    if (!ok || conteggi < 0 || conteggi > 1023)
        return "bad throttle reading";
    farfalla = conteggi;
    return "throttle " + p[1];
}

// The run of the lambda self-learning the "lambda run" command started.
struct ApprendimentoLambda
{
    QElapsedTimer inizio;
    CorsaLambda corsa;
};

// The "lambda" command: the run started with its speed, levels and period, the engine speed
// taken out of the window for a while, or the run stopped (the status word back to the engine
// state held by "engine", or the running engine).
QString Lambda(DatiLive &live, const std::optional<int> &motore, std::optional<ApprendimentoLambda> &corsa,
               const QStringList &p)
{
    if (p.size() == 2 && p[1] == "script") {
        if (corsa)
            live.statoCentralina[0] = std::uint8_t(motore.value_or(StatoMotore::InMoto));
        corsa.reset();
        return "lambda script";
    }
    bool ok = true;
    const auto numero = [&p, &ok](int i, double predefinito) {
        if (i >= p.size())
            return predefinito;
        bool letto = false;
        const double v = p[i].toDouble(&letto);
        ok = ok && letto;
        return v;
    };
    if (p.size() >= 2 && p.size() <= 6 && p.size() != 4 && p[1] == "run") {
        CorsaLambda c;
        c.giri = int(numero(2, c.giri));
        c.basso = int(numero(3, c.basso));
        c.alto = int(numero(4, c.alto));
        c.periodo = numero(5, c.periodo);
        if (!ok || c.giri < 0 || c.giri > 0xFFFF || c.basso < 0 || c.basso > 0xFFFF || c.alto < 0 || c.alto > 0xFFFF
            || !(c.periodo > 0))
            return "bad lambda run";
        live.statoCentralina[0] = 1;
        corsa.emplace();
        corsa->corsa = c;
        corsa->inizio.start();
        return QStringLiteral("lambda run at %1 rpm, %2..%3 mV every %4 s").arg(c.giri).arg(c.basso).arg(c.alto).arg(c.periodo);
    }
    if ((p.size() == 3 || p.size() == 4) && p[1] == "leave") {
        const double durata = numero(2, 0);
        const int giri = int(numero(3, CorsaLambda().giriFuori));
        if (!ok || !(durata > 0) || giri < 0 || giri > 0xFFFF)
            return "bad lambda leave";
        if (!corsa)
            return "no lambda run";
        corsa->corsa.uscita = corsa->inizio.elapsed() / 1000.0;
        corsa->corsa.durata = durata;
        corsa->corsa.giriFuori = giri;
        return "lambda leave for " + p[2] + " s";
    }
    return "bad lambda command";
}

// What the commands hold in the live data instead of the script's values.
struct Tenuti
{
    std::optional<int> motore;
    std::optional<int> impulsi;
    std::optional<int> iniettori;
    std::optional<int> farfalla;   // the throttle reading
    int rumoreFarfalla = 0;        // counts of noise on it
    std::optional<int> livello;    // the tank level sensor's voltage (mV) of 0x37 and 0xA1
    // The transient record's items.
    std::optional<std::pair<int, int>> cilindri;   // count, mask
    std::optional<int> transitorio;
    std::optional<int> discesa;
    std::optional<int> alimentazione;
    // The light-mapping records' fields (the supply state is shared with the transient record's).
    std::optional<int> carburante;
    // The self-adaptivity record's M, Q and working point.
    std::optional<std::int32_t> m, q;
    std::optional<std::array<int, 3>> punto;
    // The serial number the identification answers, whatever profile is played.
    std::optional<QByteArray> matricola;
};

// A serial number as the identification carries it: 11 printable ASCII characters.
std::optional<QByteArray> Matricola(const QString &testo)
{
    if (testo.size() != 11)
        return std::nullopt;
    for (QChar c : testo)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return std::nullopt;
    return testo.toLatin1();
}

// The self-adaptivity record's commands.
QString EseguoAutoadattativita(Tenuti &tenuti, const QStringList &p)
{
    bool ok = p.size() >= 2;
    if (p.size() == 2 && p[1] == "script") {
        tenuti.m.reset();
        tenuti.q.reset();
        tenuti.punto.reset();
        return "adaptivity script";
    }
    if (p.size() == 3 && (p[1] == "m" || p[1] == "q")) {
        const std::int32_t n = p[2].toInt(&ok);
        if (!ok)
            return "bad adaptivity value";
        (p[1] == "m" ? tenuti.m : tenuti.q) = n;
        return "adaptivity " + p[1] + " set";
    }
    if (p.size() == 5 && p[1] == "point") {
        std::array<int, 3> punto{};
        for (int i = 0; i < 3 && ok; ++i) {
            punto[std::size_t(i)] = p[2 + i].toInt(&ok);
            ok = ok && punto[std::size_t(i)] >= 0 && punto[std::size_t(i)] <= 255;
        }
        if (!ok)
            return "bad working point";
        tenuti.punto = punto;
        return "working point set";
    }
    return "bad adaptivity command";
}

// The transient record's commands.
QString EseguoTransitori(Tenuti &tenuti, const QStringList &p)
{
    const QString &c = p[0];
    bool ok1 = false, ok2 = false;
    if (c == "cylinders" && p.size() == 2 && p[1] == "script") {
        tenuti.cilindri.reset();
        return "cylinders script";
    }
    if (c == "cylinders" && p.size() == 3) {
        const int n = p[1].toInt(&ok1);
        const int maschera = p[2].toInt(&ok2, 16);
        if (!ok1 || !ok2 || n < 0 || n > 255 || maschera < 0 || maschera > 255)
            return "bad cylinders";
        tenuti.cilindri = std::make_pair(n, maschera);
        return "cylinders set";
    }
    std::optional<int> *tenuto = c == "transient" ? &tenuti.transitorio
                                 : c == "strategy" ? &tenuti.discesa
                                 : c == "supply"   ? &tenuti.alimentazione
                                                   : nullptr;
    if (!tenuto || p.size() != 2)
        return "unknown command";
    if (p[1] == "script") {
        tenuto->reset();
        return c + " script";
    }
    const int n = p[1].toInt(&ok1);
    if (!ok1 || n < 0 || n > 255)
        return "bad " + c;
    *tenuto = n;
    return c + " set";
}

// The light-mapping records' fields the commands hold over the script's.
ValoriLive ApplicoLight(ValoriLive v, const Tenuti &t)
{
    v.statoLight = t.carburante.value_or(v.statoLight);
    v.statoAlimentazione = t.alimentazione.value_or(v.statoAlimentazione);
    return v;
}

// The "light road" commands: the road of an auto-mapping run.
QString Strada(StradaLight &strada, const QStringList &p)
{
    static const char *const nomi[] = {"petrol idle", "petrol idle with loads", "petrol accelerated",
                                       "gas accelerated", "gas idle with loads", "gas idle"};
    if (p.size() == 2) {
        if (!strada.attiva)
            return "road off";
        const TappaStrada &t = strada.tappe[std::size_t(strada.tappa)];
        return QStringLiteral("road stop %1 (%2): %3 rpm %4 mbar, fuel %5, petrol time %6 ticks on petrol, factor %7 true")
            .arg(strada.tappa).arg(QLatin1String(nomi[strada.tappa])).arg(t.giri).arg(t.map).arg(strada.carburante)
            .arg(strada.TempoBenzina(t.map)).arg(strada.fattoreVero);
    }
    bool ok = false;
    if (p.size() == 3 && p[2] == "on") {
        strada.Avvio();
        return "road on, stop 0";
    }
    if (p.size() == 3 && p[2] == "off") {
        strada.attiva = false;
        return "road off";
    }
    if (!strada.attiva)
        return "road off";
    if (p.size() == 3 && p[2] == "next") {
        strada.Prossima();
        return QStringLiteral("road stop %1 (%2)").arg(strada.tappa).arg(QLatin1String(nomi[strada.tappa]));
    }
    if (p.size() == 4 && p[2] == "noise") {
        const int n = p[3].toInt(&ok);
        if (!ok || n < 0 || n > 50)
            return "bad noise";
        strada.rumore = n;
        return "road noise " + p[3];
    }
    if (p.size() == 4 && p[2] == "factor") {
        const int n = p[3].toInt(&ok);
        if (!ok || n < 1 || n > 65535)
            return "bad factor";
        strada.fattoreVero = n;
        return "road factor " + p[3];
    }
    const int n = p.size() == 3 ? p[2].toInt(&ok) : -1;
    if (!ok || n < 0 || n >= StradaLight::NumeroTappe)
        return "bad road stop";
    strada.tappa = n;
    return QStringLiteral("road stop %1 (%2)").arg(n).arg(QLatin1String(nomi[n]));
}

// The "light" commands.
QString Light(EcuSimulata &ecu, Tenuti &tenuti, const QStringList &p)
{
    if (p.size() >= 2 && p[1] == "road")
        return Strada(ecu.light().strada, p);
    if (p.size() == 1) {
        const ValoriLive v = ApplicoLight(ecu.light().Applico(ValoriGenerati(ecu.live().campione)), tenuti);
        return QStringLiteral("sensors 0x%1 config 0x%2 fuel %3 switch %4 supply %5 thresholds %6 %7 %8 %9")
            .arg(v.abilSensori & 0xFF, 2, 16, QLatin1Char('0'))
            .arg(v.configSensori, 2, 16, QLatin1Char('0'))
            .arg(v.statoLight)
            .arg(v.posizioneCommutatore)
            .arg(v.statoAlimentazione)
            .arg(v.sogliaAcqua)
            .arg(v.ritardoCommutazione)
            .arg(v.sogliaDeltaP)
            .arg(v.sogliaGas);
    }
    if (p.size() != 3)
        return "unknown command";
    bool ok = false;
    const int n = p[2].toInt(&ok, 0);
    if (p[1] == "switch") {
        if (!ok || (n != 0 && n != 1))
            return "bad switch position";
        ecu.light().posizioneCommutatore = n;
        // On the road of an auto-mapping run the car goes to gas or petrol with the switch.
        if (ecu.light().strada.attiva)
            ecu.light().strada.carburante = n ? 3 : 1;
        return "switch " + p[2];
    }
    if (p[1] == "sensors") {
        // The ECU's own byte: what the records report and a line write carries back.
        if (!ok || n < 0 || n > 255)
            return "bad sensors";
        ecu.light().ImpostoSensori(std::uint8_t(n));
        return "light sensors set: record 163 low byte";
    }
    std::optional<int> *tenuto = p[1] == "fuel"  ? &tenuti.carburante
                                 : p[1] == "supply" ? &tenuti.alimentazione
                                                    : nullptr;
    if (!tenuto)
        return "unknown command";
    if (p[2] == "script") {
        tenuto->reset();
        return "light " + p[1] + " script";
    }
    if (!ok || n < 0 || n > 255)
        return "bad " + p[1];
    *tenuto = n;
    return "light " + p[1] + " set";
}

// The status answer and the RPM-signal record's commands.
QString EseguoStato(DatiLive &live, Tenuti &tenuti, const QStringList &p)
{
    const QString &c = p[0];
    bool ok1 = false, ok2 = false;
    if (c == "lock" && p.size() == 2 && (p[1] == "on" || p[1] == "off")) {
        live.statoCentralina[1] = std::uint8_t((live.statoCentralina[1] & ~1) | (p[1] == "on" ? 1 : 0));
        return "lock " + p[1];
    }
    if (c == "word" && p.size() == 3) {
        const int i = p[1].toInt(&ok1);
        const int n = p[2].toInt(&ok2, 0);
        if (!ok1 || !ok2 || i < 0 || i >= int(live.statoCentralina.size()) || n < 0 || n > 255)
            return "bad status word";
        live.statoCentralina[std::size_t(i)] = std::uint8_t(n);
        return "status word set";
    }
    if ((c == "pulses" || c == "injectors" || c == "tank") && p.size() == 2) {
        std::optional<int> &tenuto = c == "pulses" ? tenuti.impulsi : c == "tank" ? tenuti.livello : tenuti.iniettori;
        if (p[1] == "script") {
            tenuto.reset();
            return c + " script";
        }
        const int n = p[1].toInt(&ok1);
        if (!ok1 || n < 0 || n > (c == "injectors" ? 255 : 0xFFFF))
            return "bad " + c;
        tenuto = n;
        return c + " set";
    }
    if (c == "adaptivity")
        return EseguoAutoadattativita(tenuti, p);
    return EseguoTransitori(tenuti, p);
}

// The confirmed writes of the memory: their count and the last n in hex.
QString ScrittureConfermate(MemoriaEcu &memoria, const QStringList &p)
{
    std::vector<QByteArray> &scritte = memoria.scrittureConfermate;
    if (p.size() == 2 && p[1] == "clear") {
        scritte.clear();
        return "writes cleared";
    }
    bool ok = p.size() == 1;
    const int n = p.size() == 2 ? p[1].toInt(&ok) : 5;
    if (!ok || n < 0 || p.size() > 2)
        return "bad writes count";
    QString testo = QString::number(scritte.size()) + " writes confirmed";
    for (std::size_t i = scritte.size() - std::min(scritte.size(), std::size_t(n)); i < scritte.size(); ++i)
        testo += "\n" + QString::fromLatin1(scritte[i].toHex(' ').toUpper());
    return testo;
}

QString Routine(EcuSimulata &ecu, const QStringList &p)
{
    if (p.size() == 3 && p[1] == "check" && p[2] == "none") {
        ecu.routine.statoControllo.reset();
        return "routine check none";
    }
    bool ok = p.size() == 3;
    const int n = ok ? p[2].toInt(&ok, p[1] == "check" ? 16 : 10) : 0;
    if (!ok || n < 0 || n > 255)
        return "routine check <hex status> | busy <n> | pending <n>";
    if (p[1] == "check")
        ecu.routine.statoControllo = std::uint8_t(n);
    else if (p[1] == "busy")
        ecu.routine.occupato = n;
    else if (p[1] == "pending")
        ecu.routine.inAttesa = n;
    else
        return "routine check <hex status> | busy <n> | pending <n>";
    return "routine " + p[1] + " " + p[2];
}

QString Flash(const FlashEcu &flash, const QStringList &p)
{
    // flash dump <from> <to> <file>: the bytes written to a file, to be compared with what was
    // sent.
    if (p.size() == 5 && p[1] == "dump") {
        bool ok1 = false, ok2 = false;
        const std::uint32_t da = p[2].toUInt(&ok1, 16);
        const std::uint32_t a = p[3].toUInt(&ok2, 16);
        if (!ok1 || !ok2 || da < FlashEcu::Inizio || a > FlashEcu::Fine || da > a)
            return "flash dump <from> <to> <file> within E0000..FBFF0";
        QFile file(p[4]);
        if (!file.open(QIODevice::WriteOnly) || file.write(flash.Leggo(da, int(a - da + 1))) != qint64(a - da + 1))
            return "flash dump: " + p[4] + " not written";
        return "flash " + QStringLiteral("%1..%2").arg(da, 5, 16, QLatin1Char('0')).arg(a, 5, 16, QLatin1Char('0')).toUpper()
               + " written to " + p[4];
    }
    bool ok1 = true, ok2 = true;
    const std::uint32_t da = p.size() == 3 ? p[1].toUInt(&ok1, 16) : FlashEcu::Inizio;
    const std::uint32_t a = p.size() == 3 ? p[2].toUInt(&ok2, 16) : FlashEcu::Fine;
    if (!ok1 || !ok2 || (p.size() != 1 && p.size() != 3) || da < FlashEcu::Inizio || a > FlashEcu::Fine || da > a)
        return "flash [<from> <to>] within E0000..FBFF0";
    const QString campo = QStringLiteral("%1..%2").arg(da, 5, 16, QLatin1Char('0')).arg(a, 5, 16, QLatin1Char('0')).toUpper();
    for (std::uint32_t i = da; i <= a; ++i) {
        const auto b = std::uint8_t(flash.Leggo(i, 1)[0]);
        if (b != 0xFF)
            return "flash " + campo + " not erased: " + QStringLiteral("%1 at %2").arg(b, 2, 16, QLatin1Char('0')).arg(i, 5, 16, QLatin1Char('0')).toUpper();
    }
    return "flash " + campo + " reads FF";
}

QString Eseguo(EcuSimulata &ecu, ImpiantoSimulato &impianto, Tenuti &tenuti, const QStringList &p)
{
    if (p.isEmpty())
        return {};
    DatiLive &live = ecu.live();
    std::optional<int> &motore = tenuti.motore;
    const QString &c = p[0];
    if (c == "sets")
        return "C5 " + QString::fromLatin1(impianto.Impianto().toHex(' ')) + "\nB4 " + Parole(impianto.Limiti()) + "\nC6 " + Parole(impianto.Iniettori());
    if (c == "faults")
        return ecu.guasti().Comando(p.mid(1));
    if (c == "writes")
        return ScrittureConfermate(ecu.memoria(), p);
    if (c == "silent") { ecu.muta = true; return "silent"; }
    if (c == "answer") { ecu.muta = false; return "answering"; }
    if (c == "clear") { ecu.cancelloRegole(); return "no fault rules"; }
    if (c == "routine")
        return Routine(ecu, p);
    if (c == "flash")
        return Flash(ecu.flash(), p);
    if (c == "set" && p.size() == 3) {
        const QString differenza = ConfrontoSet(ecu, p[1], p[2]);
        return differenza.isEmpty() ? QStringLiteral("set equal") : differenza;
    }
    if (c == "engine" && p.size() == 2 && (StatiMotore().count(p[1]) || p[1] == "script")) {
        motore = p[1] == "script" ? std::nullopt : std::optional<int>(StatiMotore().at(p[1]));
        live.statoCentralina[0] = std::uint8_t(motore.value_or(StatoMotore::InMoto));
        return "engine " + p[1];
    }
    if (c == "deformation" && p.size() == 2 && p[1] == "script") {
        ecu.lambda().copione = CampioneDeformazioneGenerato;
        return "deformation script";
    }
    if (c == "deformation" && p.size() == 3) {
        bool ok1 = false, ok2 = false;
        const int ix = p[1].toInt(&ok1), iy = p[2].toInt(&ok2);
        if (!ok1 || !ok2 || ix < 0 || ix > 15 || iy < 0 || iy > 15)
            return "bad deformation point";
        ecu.lambda().copione = [ix, iy](int k, int sonda) { return CampioneDeformazioneTenuto(k, sonda, ix, iy); };
        return "deformation point held";
    }
    if (c == "record" && (p.size() == 2 || p.size() == 3))
        return Record(ecu, p);
    if (c == "fill" && p.size() == 4)
        return Riempio(ecu, p);
    if (c == "image" && p.size() == 2)
        return Immagine(ecu, p[1]);
    if (c == "light")
        return Light(ecu, tenuti, p);
    if (c == "actuators" && p.size() == 1)
        return Attuatori(ecu);
    if (c == "actuator" && p.size() == 3)
        return Attuatore(ecu.attuatori(), p);
    if (c == "actuators" && p.size() == 3) {
        ecu.commutazione().numeroIniettori = p[1].toInt() & 0xFF;
        ecu.commutazione().ritardo = p[2].toInt() & 0xFF;
        return "actuators set";
    }
    if (c == "transients" && p.size() == 2 && (p[1] == "classic" || p[1] == "film")) {
        ecu.transitori().Profilo(p[1] == "film" ? TransitoriSimulati::Famiglia::FilmModel
                                                : TransitoriSimulati::Famiglia::Classica);
        return "transient sets of the " + p[1] + " family";
    }
    if (c == "status" && p.size() == 2) { ecu.profilo().statoEcu = std::uint8_t(p[1].toInt()); return "status set"; }
    if (c == "profile" && p.size() == 2) {
        const auto profilo = Profilo(p[1]);
        if (!profilo)
            return "unknown profile";
        ecu.impostoProfilo(*profilo);
        if (tenuti.matricola)
            ecu.profilo().matricola = *tenuti.matricola;
        return "profile " + p[1];
    }
    if (c == "serial" && p.size() == 2) {
        const std::optional<QByteArray> matricola = Matricola(p[1]);
        if (!matricola)
            return "bad serial number: 11 characters";
        tenuti.matricola = matricola;
        ecu.profilo().matricola = *matricola;
        return "serial " + p[1];
    }
    if (c == "fault" && p.size() >= 3 && Tipi().count(p[2])) {
        RegolaGuasto r;
        const QStringList dove = p[1].split(':');
        bool ok = true;
        r.servizio = std::uint8_t(dove[0].toInt(&ok, 16));
        if (ok && dove.size() > 1)
            r.lid = dove[1].toInt(&ok, 16);
        if (!ok)
            return "bad service";
        r.tipo = Tipi().at(p[2]);
        r.parametro = p.size() > 3 ? p[3].section(u':', 0, 0).toInt(nullptr, r.tipo == TipoGuasto::Negativa ? 16 : 10) : 0;
        if (r.tipo == TipoGuasto::ByteCambiato)
            r.valore = p.size() > 3 ? p[3].section(u':', 1, 1).toInt(nullptr, 16) : 0;
        r.volte = p.size() > 4 ? p[4].toInt() : -1;
        r.salta = p.size() > 5 ? p[5].toInt() : 0;
        ecu.aggiungoRegola(r);
        return "fault added";
    }
    return EseguoStato(live, tenuti, p);
}

// The commands on standard input as --help lists them, one form a line.
constexpr const char *Comandi = R"(Commands on standard input, one a line:
  profile <name>                      play another profile
  serial <number>                     serial number of the identification (11 characters)
  silent | answer                     stop answering / answer again
  status <n>                          status byte of the keep-alive answers
  fault <service>[:<lid>] <kind> [<parameter> [<times> [<skip>]]]   add a fault rule (kinds:
                                      silence late checksum address split join echo
                                      truncate partial dead negative byte)
  clear                               remove the fault rules
  routine check <hex> | routine check none | routine busy <n> | routine pending <n>
  flash [<from> <to>] | flash dump <from> <to> <file>
  set <image> <maps>                  compare the flash and map memory with a set
  engine off|idle|run|script
  lock on|off | word <i> <n>          status answer 0x61 0xA7
  pulses <n>|script | injectors <n>|script | tank <mV>|script
  record <n> [<m>] | fill <n> <m> <v> | image <file>
  throttle <counts>|script | throttle learn [inverted] | throttle noise <n>
  lambda run [<rpm> [<low> <high> [<period>]]] | lambda leave <s> [<rpm>] | lambda script
  deformation <speed band> <MAP band> | deformation script
  transients classic|film
  cylinders <n> <hex mask>|script | transient <n>|script | strategy <n>|script
  supply <n>|script
  adaptivity m <n> | adaptivity q <n> | adaptivity point <row> <petrol> <enrichment>
  adaptivity script
  actuators | actuators <n> <delay> | actuator state <n> | actuator refuse <hex>|none
  actuator stray <hex>|off
  test <hex addr> <n> | test short <n> | test clear
  writes [<n>] | writes clear | sets
  faults | faults example | faults add <code> <status> [<9 context bytes>]
  faults many <n> | faults count <n>|stored | faults short <n> | faults clear
  light | light sensors <n> | light fuel <n>|script | light supply <n>|script
  light switch 0|1
  light road on|off|next|<stop> | light road noise <n> | light road factor <n> | light road)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated ECU on a pseudo-terminal. Profiles: " + NomiProfili().join(", ") + "\n\n" + Comandi);
    parser.addHelpOption();
    QCommandLineOption profilo({"p", "profile"}, "ECU profile to play.", "name", "principale");
    QCommandLineOption matricola("serial", "Serial number the identification answers (11 characters, default "
                                           "SN000000042), whatever profile is played.", "number");
    QCommandLineOption cadenza("pace", "Pace the bytes at the baud rate (10 bits a byte).");
    QCommandLineOption registro("log", "Print each live-data request with its time in ms on standard error.");
    parser.addOption(profilo);
    parser.addOption(matricola);
    parser.addOption(cadenza);
    parser.addOption(registro);
    parser.process(app);

    const auto p = Profilo(parser.value(profilo));
    if (!p) {
        std::fprintf(stderr, "unknown profile; known: %s\n", qPrintable(NomiProfili().join(", ")));
        return 2;
    }
    Tenuti tenuti;   // what the commands hold instead of the script's run
    if (parser.isSet(matricola)) {
        tenuti.matricola = Matricola(parser.value(matricola));
        if (!tenuti.matricola) {
            std::fprintf(stderr, "bad serial number: 11 characters, as SN000000042\n");
            return 2;
        }
    }
    EcuSimulata ecu(*p);
    if (tenuti.matricola)
        ecu.profilo().matricola = *tenuti.matricola;
    // Reads 0x21 go to the installation sets first, then to the live records.
    ImpiantoSimulato impianto;
    DatiLive &live = ecu.live();
    std::optional<Apprendimento> apprendimento;
    std::optional<ApprendimentoLambda> corsaLambda;
    live.copione = [&tenuti, &apprendimento, &corsaLambda, &ecu](int k) {
        ValoriLive v = ApplicoLight(ValoriTransitori(ecu.light().Applico(ValoriGenerati(k)), k), tenuti);
        if (tenuti.cilindri) {
            v.cilindri = tenuti.cilindri->first;
            v.mascheraCilindri = tenuti.cilindri->second;
        }
        v.flagTransitori = tenuti.transitorio.value_or(v.flagTransitori);
        v.statoDiscesa = tenuti.discesa.value_or(v.statoDiscesa);
        // On the road of an auto-mapping run the road gives the engine its speed and load.
        if (tenuti.motore && !ecu.light().strada.attiva)
            v = MotoreInStato(v, *tenuti.motore);
        v.tpsConteggi = tenuti.farfalla.value_or(v.tpsConteggi);
        v.impulsi = tenuti.impulsi.value_or(v.impulsi);
        v.iniettori = tenuti.iniettori.value_or(v.iniettori);
        v.livello = tenuti.livello.value_or(v.livello);
        // M and Q of the live record are the light set's unless held.
        v.m = tenuti.m.value_or(std::int32_t(ecu.light().M()));
        v.q = tenuti.q.value_or(ecu.light().Q());
        if (tenuti.punto) {
            v.rigaLavoro = (*tenuti.punto)[0];
            v.colonnaBenzina = (*tenuti.punto)[1];
            v.colonnaArricchimento = (*tenuti.punto)[2];
        }
        if (apprendimento)
            v = ValoriApprendimentoTPS(v, apprendimento->inizio.elapsed() / 1000.0, apprendimento->invertito,
                                       tenuti.rumoreFarfalla);
        v = RumoreTPS(v, tenuti.rumoreFarfalla, k);
        if (corsaLambda)
            v = ValoriCorsaLambda(v, corsaLambda->corsa, corsaLambda->inizio.elapsed() / 1000.0);
        return v;
    };
    std::map<int, std::uint32_t> valoriProva;
    live.valoreProva = [&valoriProva](int indirizzo, int) -> std::optional<std::uint32_t> {
        const auto v = valoriProva.find(indirizzo);
        return v == valoriProva.end() ? std::nullopt : std::optional<std::uint32_t>(v->second);
    };
    QElapsedTimer tempo;
    tempo.start();
    const bool scrivoRegistro = parser.isSet(registro);
    InstalloImpianto(ecu, impianto, [&live, &tempo, scrivoRegistro](EcuSimulata &, const QByteArray &r) {
        if (scrivoRegistro)
            std::fprintf(stderr, "%8lld %s\n", tempo.elapsed(), r.toHex(' ').toUpper().constData());
        return live.Rispondo(r);
    });
    ServerPty server(ecu);
    server.cadenzaBaud = parser.isSet(cadenza);
    if (!server.apro()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal: %s\n", qPrintable(server.errore()));
        return 1;
    }
    std::printf("%s\n", qPrintable(server.percorsoSlave()));
    std::fflush(stdout);

    QSocketNotifier comandi(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&comandi, &QSocketNotifier::activated, [&] {
        char riga[256];
        const ssize_t n = ::read(STDIN_FILENO, riga, sizeof riga - 1);
        if (n <= 0) {
            comandi.setEnabled(false);   // end of input: keep serving
            return;
        }
        // One read may bring several lines: each is a command (a line cut by the read's
        // size is taken as it stands).
        for (const QString &testo : QString::fromLocal8Bit(riga, int(n)).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parole = testo.simplified().split(' ', Qt::SkipEmptyParts);
            if (!parole.isEmpty())
                std::printf("%s\n", qPrintable(parole[0] == "test"       ? Prova(live, valoriProva, parole)
                                                : parole[0] == "throttle" ? Farfalla(live, tenuti.farfalla, tenuti.rumoreFarfalla, tenuti.motore, apprendimento, parole)
                                                : parole[0] == "lambda"   ? Lambda(live, tenuti.motore, corsaLambda, parole)
                                                                          : Eseguo(ecu, impianto, tenuti, parole)));
        }
        std::fflush(stdout);
    });
    return app.exec();
}
