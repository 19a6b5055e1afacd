#pragma once
// The actuator control of the simulated ECU (0x30 id p, answer 0x70 id p state): p 0x07
// drives the actuator id - 1, 0x00 gives it back, 0x01 reports its state (0x07 while it is
// driven, 0x00 once it is not, so a test can end by itself). The state byte of the answers is
// byteStato: its bit 0 is the position of the changeover switch, the other bits are noise the
// tool must ignore. Identifiers set in rifiutati get a negative answer; with
// identificatoreRisposta set the answers carry that identifier instead of the one asked, as a
// stray answer would.
//
// Header only, so that the tests of the tool can serve it on a fake line.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>
#include <set>

namespace ecusim {

class AttuatoriSimulati
{
public:
    std::optional<int> pilotato;        // identifier of the actuator driven, if any
    std::uint8_t byteStato = 0;
    std::optional<int> identificatoreRisposta;
    std::set<int> rifiutati;            // identifiers refused with 0x7F 0x30 0x22
    QList<QByteArray> richieste;        // every request 0x30, in order

    // The test ends by itself: the next state request answers 0x00.
    void FineSpontanea() { pilotato.reset(); }

    std::optional<QByteArray> Rispondo(const QByteArray &richiesta)
    {
        if (richiesta.isEmpty() || std::uint8_t(richiesta[0]) != 0x30)
            return std::nullopt;
        if (richiesta.size() != 3)
            return QByteArray("\x7F\x30\x13", 3);
        richieste << richiesta;
        const int id = std::uint8_t(richiesta[1]);
        const int controllo = std::uint8_t(richiesta[2]);
        if (id < 0x01 || id > 0x1B || rifiutati.count(id))
            return QByteArray("\x7F\x30\x22", 3);
        int risposta = 0;
        switch (controllo) {
        case 0x07: pilotato = id; risposta = 0x07; break;
        case 0x00: pilotato.reset(); break;
        case 0x01: risposta = pilotato == id ? 0x07 : 0x00; break;
        default: return QByteArray("\x7F\x30\x12", 3);
        }
        QByteArray b;
        b.append(char(0x70)).append(char(identificatoreRisposta.value_or(id))).append(char(risposta)).append(char(byteStato));
        return b;
    }
};

} // namespace ecusim
