#pragma once
// The fault memory of the simulated ECU: the stored codes with their status byte and the nine
// context bytes (answer positions 6 to 14) the ECU keeps with each.
//   0x18 0x00 0xFF 0x00  -> 0x58 N {high low status} x N (N the count stored, or `conteggio`
//                           when set, so an answer may announce more codes than it carries);
//                           a frame holds 127 payload bytes, so the first 41 codes at most
//   0x17 H L             -> 0x57 0x01 H L status c6 c7 c8 c9 c10 c11 c12 c13 c14, cut to
//                           `lunghezzaContesto` bytes when set; a code not stored gets
//                           0x7F 0x17 0x31
//   0x14 0xFF 0x00       -> 0x54 0xFF 0x00, the memory emptied
// Other forms of the three services get 0x7F <service> 0x12.
//
// Header only, so that the tests of the tool can serve it on a fake line.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ecusim {

struct GuastoSimulato
{
    std::uint8_t alto = 0, basso = 0, stato = 0;
    std::array<std::uint8_t, 9> contesto{};   // answer bytes 6 to 14
};

class GuastiSimulati
{
public:
    static constexpr int MassimoPayload = 127;

    std::vector<GuastoSimulato> guasti;
    std::optional<int> conteggio;          // N announced instead of the codes stored
    int lunghezzaContesto = -1;            // 0x57 cut to this many bytes (-1: whole)
    QList<QByteArray> richieste;           // every request of the three services, in order

    // Three stored faults: P1105 present (red), P1120 stored but not present now (yellow) with
    // a low-signal type, P1335 test not complete.
    void Esempio()
    {
        guasti = {
            {0x11, 0x05, 0x61, {5, 80, 0, 0, 0xD5, 40, 12, 25, 3}},
            {0x11, 0x20, 0x22, {2, 150, 0, 0, 0x23, 20, 30, 31, 1}},
            {0x13, 0x35, 0x18, {0, 0, 0, 0, 0x51, 0, 0, 0, 0}},
        };
        conteggio.reset();
    }
    // n stored faults, codes 0x2000 + i, all present.
    void Molti(int n)
    {
        guasti.clear();
        for (int i = 0; i < n; ++i)
            guasti.push_back({std::uint8_t(0x20 + i / 256), std::uint8_t(i % 256), 0x60, {}});
    }

    std::optional<QByteArray> Rispondo(const QByteArray &r)
    {
        if (r.isEmpty())
            return std::nullopt;
        const auto servizio = std::uint8_t(r[0]);
        if (servizio != 0x18 && servizio != 0x17 && servizio != 0x14)
            return std::nullopt;
        richieste << r;
        if (servizio == 0x18) {
            if (r != QByteArray("\x18\x00\xFF\x00", 4))
                return Negativa(servizio, 0x12);
            QByteArray b(1, char(0x58));
            b += char(conteggio.value_or(int(guasti.size())));
            for (const GuastoSimulato &g : guasti) {
                if (b.size() + 3 > MassimoPayload)
                    break;
                b.append(char(g.alto)).append(char(g.basso)).append(char(g.stato));
            }
            return b;
        }
        if (servizio == 0x14) {
            if (r != QByteArray("\x14\xFF\x00", 3))
                return Negativa(servizio, 0x12);
            guasti.clear();
            conteggio.reset();
            return QByteArray("\x54\xFF\x00", 3);
        }
        if (r.size() != 3)
            return Negativa(servizio, 0x12);
        for (const GuastoSimulato &g : guasti) {
            if (g.alto != std::uint8_t(r[1]) || g.basso != std::uint8_t(r[2]))
                continue;
            QByteArray b;
            b.append(char(0x57)).append(char(0x01)).append(char(g.alto)).append(char(g.basso)).append(char(g.stato));
            for (std::uint8_t c : g.contesto)
                b += char(c);
            return lunghezzaContesto >= 0 ? b.left(lunghezzaContesto) : b;
        }
        return Negativa(servizio, 0x31);
    }

    // The "faults" command of the simulator: an empty argument list prints the memory.
    QString Comando(const QStringList &p)
    {
        if (p.isEmpty()) {
            QStringList righe;
            for (const GuastoSimulato &g : guasti) {
                QByteArray c(reinterpret_cast<const char *>(g.contesto.data()), int(g.contesto.size()));
                righe << QStringLiteral("%1%2 %3 %4")
                             .arg(int(g.alto), 2, 16, QChar(u'0'))
                             .arg(int(g.basso), 2, 16, QChar(u'0'))
                             .arg(int(g.stato), 2, 16, QChar(u'0'))
                             .arg(QString::fromLatin1(c.toHex(' ')));
            }
            return righe.isEmpty() ? QStringLiteral("no stored faults") : righe.join(u'\n');
        }
        bool ok = false;
        const QString &c = p[0];
        if (c == "clear" && p.size() == 1) {
            guasti.clear();
            conteggio.reset();
            return "faults cleared";
        }
        if (c == "example" && p.size() == 1) {
            Esempio();
            return "three stored faults";
        }
        if (c == "many" && p.size() == 2) {
            const int n = p[1].toInt(&ok);
            if (!ok || n < 0 || n > 80)
                return "bad fault count";
            Molti(n);
            return QString::number(n) + " stored faults";
        }
        if (c == "count" && p.size() == 2) {
            if (p[1] == "stored") {
                conteggio.reset();
                return "count as stored";
            }
            const int n = p[1].toInt(&ok);
            if (!ok || n < 0 || n > 255)
                return "bad fault count";
            conteggio = n;
            return "count " + p[1];
        }
        if (c == "short" && p.size() == 2) {
            const int n = p[1].toInt(&ok);
            if (!ok || n < -1)
                return "bad byte count";
            lunghezzaContesto = n;
            return "context answers of " + p[1] + " bytes";
        }
        if (c == "add" && (p.size() == 3 || p.size() == 12)) {
            GuastoSimulato g;
            const int codice = p[1].toInt(&ok, 16);
            bool ok2 = false;
            const int stato = p[2].toInt(&ok2, 16);
            if (!ok || !ok2 || codice < 0 || codice > 0xFFFF || stato < 0 || stato > 0xFF)
                return "bad fault";
            g.alto = std::uint8_t(codice >> 8);
            g.basso = std::uint8_t(codice & 0xFF);
            g.stato = std::uint8_t(stato);
            for (int i = 3; i < p.size(); ++i) {
                const int b = p[i].toInt(&ok, 16);
                if (!ok || b < 0 || b > 0xFF)
                    return "bad context byte";
                g.contesto[std::size_t(i - 3)] = std::uint8_t(b);
            }
            guasti.push_back(g);
            return "fault added";
        }
        return "unknown faults command";
    }

private:
    static QByteArray Negativa(std::uint8_t servizio, std::uint8_t codice)
    {
        QByteArray b(1, char(0x7F));
        b += char(servizio);
        b += char(codice);
        return b;
    }
};

} // namespace ecusim
