#pragma once
// The actuator test's fixed table and the decisions it takes from the ECU's answers, apart
// from the screen so that they are tested without a display.
//
// Each of the 27 options stands for one ECU actuator code; the request 0x30 carries the code
// + 1 as its local identifier. An option shows two operator instructions (engine m, changeover
// switch n), is shown always, with its injector present, or in the KPW edition with its
// injector present, and its start needs status word 0 to hold a given value.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace screens {

enum class Presenza { Sempre, Iniettore, ModulareKPW };

struct VoceAttuatore
{
    int codice;                 // ECU actuator code
    int motore;                 // instruction [INDICAZIONI] "MOTORE." + motore
    int commutatore;            // instruction [INDICAZIONI] "COMMUTATORE." + commutatore
    Presenza presenza;
    int iniettore;              // 0..7 for the injector and modular options, else -1
    int statoAvvio;             // status word 0 a start needs
    constexpr std::uint8_t Identificatore() const { return std::uint8_t(codice + 1); }
};

constexpr int NumeroAttuatori = 27;
constexpr int PrimaOpzioneIniettori = 7;
constexpr int PrimaOpzioneModulari = 19;
constexpr int CodiceCommutatore = 26;

constexpr std::array<VoceAttuatore, NumeroAttuatori> VociTestAttua = [] {
    std::array<VoceAttuatore, NumeroAttuatori> t{};
    constexpr int codiciFissi[7] = {2, 3, 4, 5, 6, 7, 25};   // four LEDs, red, green, buzzer
    for (int i = 0; i < 7; ++i)
        t[std::size_t(i)] = {codiciFissi[i], 0, 1, Presenza::Sempre, -1, 0};
    for (int i = 0; i < 8; ++i) {
        t[std::size_t(PrimaOpzioneIniettori + i)] = {8 + i, 0, 99, Presenza::Iniettore, i, 0};
        t[std::size_t(PrimaOpzioneModulari + i)] = {16 + i, 1, 0, Presenza::ModulareKPW, i, 1};
    }
    constexpr int codiciValvole[4] = {24, 0, 1, CodiceCommutatore};   // relay, EV ANT, EV POST, switch
    for (int i = 0; i < 4; ++i)
        t[std::size_t(15 + i)] = {codiciValvole[i], 0, 99, Presenza::Sempre, -1, 0};
    return t;
}();

// Direction 0: the ECU code of an option index; 1: the option index of an ECU code. A value
// outside 0..26, or another direction, gives 0.
int ConvertoCodiceAttuatore(int valore, int direzione);

// The status word 0 the start of this code needs: 1 for the modular outputs (16..23).
int StatoPerAvvio(int codice);

// Control parameters of the request 0x30.
namespace Controllo {
constexpr std::uint8_t Rilascio = 0x00;     // returnControlToECU
constexpr std::uint8_t Stato = 0x01;        // reportCurrentState
constexpr std::uint8_t Avvio = 0x07;        // shortTermAdjustment
} // namespace Controllo

// 0x30, code + 1, control parameter.
QByteArray RichiestaAttuatore(int codice, std::uint8_t controllo);

// Request codes of the start and the stop (the reads and writes of the settings: 500..502).
constexpr int CodiceAvvioTest = 503;
constexpr int CodiceArrestoTest = 504;
constexpr int PrimoCodiceTest = 500;
constexpr int UltimoCodiceTest = 510;

// What an answer 0x70 means to the screen driving actuator codice (-1: none).
enum class EsitoAttuatore {
    Estraneo,           // no actuator chosen: not acted on (the identifier byte is not checked)
    Corta,              // shorter than its 4 bytes: the failure path
    Ignorato,           // a control parameter the screen does not act on
    AvvioConfermato,    // 0x07 to the start
    StatoRiportato,     // 0x07 to anything else: the test still runs
    UscitaProsegue,     // 0x00 to the leaving stop
    TestFinito          // 0x00 to the stop or to the state request
};
struct RispostaAttuatore
{
    EsitoAttuatore esito = EsitoAttuatore::Estraneo;
    int posizioneCommutatore = 0;   // bit 0 of the state byte
};
RispostaAttuatore ValutoRispostaAttuatore(const QByteArray &payload, int codice, int codiceRichiesta);

} // namespace screens
