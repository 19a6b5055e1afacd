#pragma once
// The simulated ECU's memory: the parameter area 0xE0000..0xE1865, the map area 0x960..0x9FF
// and the three 16 x 16 maps (petrol injection times, enrichment factors, self-adaptivity
// states), with any other written byte kept sparsely. The maps' enable byte (0x21 0xBC 0x40)
// is the low byte of the map area's record 2, the enable word a map image carries there.
//
// One memory, held as the memory image is: each word high byte first, as the S-record files
// carry it and the map-memory writes (0x3B 0xB7) bring it, so a download or a map write is
// stored byte for byte. Every read answers each word as a value, least significant byte first
// (0x21 0xF0, 0x21 0xB7, the breakpoints 0x21 0xB4), as every other answer of the protocol
// does; the writes of words (0x3B 0xB4 and the sets on the parameter records) bring them least
// significant byte first too. So what the tool writes, it reads back the same.
//
// Header only: the answers depend on nothing but Qt Core, so the tests of the tool can serve
// the memory on a fake line without the simulator library.
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ecusim {

class MemoriaEcu
{
public:
    static constexpr std::uint32_t InizioParametri = 0xE0000;
    static constexpr std::uint32_t FineParametri = 0xE1865;   // last byte
    static constexpr std::uint32_t InizioMappe = 0x960;
    static constexpr std::uint32_t FineMappe = 0x9FF;          // last byte
    static constexpr int ByteParametri = int(FineParametri - InizioParametri + 1);
    static constexpr int ByteMappe = int(FineMappe - InizioMappe + 1);
    // Where a calibration set's identity lies in the parameter area: the ECU code (4 bytes)
    // and the software identifier (11 characters, one a byte).
    static constexpr std::uint32_t IndirizzoCodice = 0xE0000;
    static constexpr std::uint32_t IndirizzoSoftware = 0xE0004;
    static constexpr int LunghezzaCodice = 4;
    static constexpr int LunghezzaSoftware = 11;
    // The map area's words are the records 1 to 80 of a map image; the name (records 24 to 29,
    // two characters a word, high byte first) and the 51 breakpoints (records 30 to 80: 17
    // engine speeds, 17 MAP values, 17 throttle values) the installation set 0xB4 carries.
    static constexpr int RecordAbilitazione = 2;
    static constexpr int RecordTipo = 23;         // the type flag: 0 for a set the tool wrote
    static constexpr int RecordNome = 24;
    static constexpr int LunghezzaNome = 12;
    static constexpr int RecordLimiti = 30;
    static constexpr int ParoleLimiti = 51;

    MemoriaEcu() { Semino(1); }

    // A coherent image from a seed: every word follows from its address and the seed, with a
    // few words chosen to exercise the sign rules of the readers (0xFFFF, 0x8000, 0x7FFF), and
    // plausible breakpoints: 800 to 6800 rpm, 300 to 1900 mbar, throttle 0 to 96 %.
    void Semino(std::uint32_t seme)
    {
        for (int i = 0; i < ByteParametri / 2; ++i)
            ScrivoParola(InizioParametri + 2u * std::uint32_t(i), std::uint16_t(Mescolo(seme, std::uint32_t(i))));
        for (int i = 0; i < ByteMappe / 2; ++i)
            ScrivoParola(InizioMappe + 2u * std::uint32_t(i), std::uint16_t(Mescolo(seme + 7, std::uint32_t(i))));
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    mappe[m][r][c] = std::uint16_t(ValoreCella(seme, m, r, c));
        // Sign cases: record 2 non-zero, records 480, 485 and 490 all ones. The maps and the
        // map area as a set written by the tool leaves them: every petrol cell a time a cell
        // takes, every state one of 0 to 7, the type flag of record 23 at 0 (a map read writes
        // it 0 whatever the ECU holds) and record 1 the checksum of the maps held, so that a
        // read and a write-back change no map word and an opening names no cell.
        ScrivoParola(IndirizzoRecord(2), 0x1234);
        ScrivoParola(IndirizzoRecord(480), 0xFFFF);
        ScrivoParola(IndirizzoRecord(485), 0xFFFF);
        ScrivoParola(IndirizzoRecord(490), 0xFFFF);
        ScrivoParola(IndirizzoRecord(491), 0x8000);
        ScrivoParola(IndirizzoMappa(RecordAbilitazione), 0x000F);   // table and self-adaptivity on
        for (int i = 0; i < 17; ++i) {
            ScrivoParola(IndirizzoMappa(RecordLimiti + i), std::uint16_t(800 + 375 * i));
            ScrivoParola(IndirizzoMappa(RecordLimiti + 17 + i), std::uint16_t(300 + 100 * i));
            ScrivoParola(IndirizzoMappa(RecordLimiti + 34 + i), std::uint16_t(700 + 228 * i));
        }
        ScrivoParola(IndirizzoMappa(RecordTipo), 0);
        ScrivoParola(InizioMappe, ChecksumMappe());
    }

    // The identity a calibration set carries, as the ECU's own software left it: the ECU code
    // at 0xE0000, the software identifier at 0xE0004 and as the map image's name (its 12th
    // character a NUL).
    void ScrivoIdentita(const QByteArray &codice, const QByteArray &software)
    {
        for (int i = 0; i < LunghezzaCodice; ++i)
            Scrivo(IndirizzoCodice + std::uint32_t(i), std::uint8_t(i < codice.size() ? codice[i] : '\0'));
        const QByteArray nome = software.left(LunghezzaSoftware).leftJustified(LunghezzaSoftware, ' ') + '\0';
        for (int i = 0; i < LunghezzaSoftware; ++i)
            Scrivo(IndirizzoSoftware + std::uint32_t(i), std::uint8_t(nome[i]));
        for (int i = 0; i < LunghezzaNome; ++i)
            Scrivo(IndirizzoMappa(RecordNome) + std::uint32_t(i), std::uint8_t(nome[i]));
        // The name is part of the maps' checksum: record 1 follows it.
        ScrivoParola(InizioMappe, ChecksumMappe());
    }
    // The software identifier the parameter area holds (what the identification reports).
    QByteArray Software() const
    {
        QByteArray b;
        for (int i = 0; i < LunghezzaSoftware; ++i)
            b.append(char(Leggo(IndirizzoSoftware + std::uint32_t(i))));
        return b;
    }

    static constexpr std::uint32_t IndirizzoRecord(int record) { return InizioParametri + 2u * std::uint32_t(record - 1); }
    // Record n of a map image: the map-area word at 0x960 + 2(n - 1).
    static constexpr std::uint32_t IndirizzoMappa(int record) { return InizioMappe + 2u * std::uint32_t(record - 1); }

    // A byte as the memory image holds it.
    std::uint8_t Leggo(std::uint32_t indirizzo) const
    {
        if (indirizzo >= InizioParametri && indirizzo <= FineParametri)
            return parametri[indirizzo - InizioParametri];
        if (indirizzo >= InizioMappe && indirizzo <= FineMappe)
            return areaMappe[indirizzo - InizioMappe];
        const auto it = sparsa.find(indirizzo);
        return it == sparsa.end() ? 0xFF : it->second;
    }
    void Scrivo(std::uint32_t indirizzo, std::uint8_t valore)
    {
        if (indirizzo >= InizioParametri && indirizzo <= FineParametri)
            parametri[indirizzo - InizioParametri] = valore;
        else if (indirizzo >= InizioMappe && indirizzo <= FineMappe)
            areaMappe[indirizzo - InizioMappe] = valore;
        else
            sparsa[indirizzo] = valore;
    }
    // Every byte from da to a (inclusive) back to 0xFF, as an erased flash reads.
    void Cancello(std::uint32_t da, std::uint32_t a)
    {
        for (std::uint32_t i = std::max(da, InizioParametri); i <= std::min(a, FineParametri); ++i)
            parametri[i - InizioParametri] = 0xFF;
        for (std::uint32_t i = std::max(da, InizioMappe); i <= std::min(a, FineMappe); ++i)
            areaMappe[i - InizioMappe] = 0xFF;
        sparsa.erase(sparsa.lower_bound(da), sparsa.upper_bound(a));
    }
    // The word at an address as a value: its high byte first in the memory.
    std::uint16_t Parola(std::uint32_t indirizzo) const
    {
        return std::uint16_t(Leggo(indirizzo) << 8 | Leggo(indirizzo + 1));
    }
    void ScrivoParola(std::uint32_t indirizzo, std::uint16_t parola)
    {
        Scrivo(indirizzo, std::uint8_t(parola >> 8));
        Scrivo(indirizzo + 1, std::uint8_t(parola & 0xFF));
    }
    // The low byte of the word at an address (a one-byte field of a set).
    std::uint8_t Basso(std::uint32_t indirizzo) const { return Leggo(indirizzo + 1); }
    void ScrivoBasso(std::uint32_t indirizzo, std::uint8_t valore) { Scrivo(indirizzo + 1, valore); }
    // A field of a request from its position on, as the services carry it (least significant
    // byte first), into the word at the address: one byte is the word's low byte (the high
    // byte kept), two bytes the whole word.
    void ScrivoCampo(std::uint32_t indirizzo, const QByteArray &sorgente, int posizione, int numByte)
    {
        if (numByte == 1)
            ScrivoBasso(indirizzo, std::uint8_t(sorgente[posizione]));
        else
            ScrivoParola(indirizzo, std::uint16_t(std::uint8_t(sorgente[posizione]) | std::uint8_t(sorgente[posizione + 1]) << 8));
    }
    // n words from an address as the read services answer them: each least significant byte
    // first.
    QByteArray Parole(std::uint32_t indirizzo, int n) const
    {
        QByteArray b;
        for (int i = 0; i < n; ++i) {
            const std::uint16_t w = Parola(indirizzo + 2u * std::uint32_t(i));
            b.append(char(w & 0xFF)).append(char(w >> 8));
        }
        return b;
    }
    // The breakpoints as the set 0xB4 carries them (51 words, least significant byte first);
    // set from the same bytes (a short array leaves the words after it as they are).
    QByteArray Limiti() const { return Parole(IndirizzoMappa(RecordLimiti), ParoleLimiti); }
    void ImpostoLimiti(const QByteArray &dati)
    {
        for (int i = 0; 2 * i + 1 < dati.size() && i < ParoleLimiti; ++i)
            ScrivoCampo(IndirizzoMappa(RecordLimiti + i), dati, 2 * i, 2);
    }

    // The map checksum the map memory's words give, as the ECU works it out over its maps: the
    // map-area words of records 2 to 16 and 23 to 80 (the light line of records 17 to 22 takes
    // no part), every cell of the petrol and the enrichment map, and the state cells of each row
    // packed four to a word (the first in the highest nibble), all added modulo 65536. Record 1
    // (0x960) holds the checksum a map write brought, to be compared with this one.
    std::uint16_t ChecksumMappe() const
    {
        std::uint32_t somma = 0;
        for (int n = 2; n <= 80; ++n)
            if (n < 17 || n > 22)
                somma += Parola(IndirizzoMappa(n));
        for (int m = 0; m < 2; ++m)
            for (const auto &riga : mappe[std::size_t(m)])
                for (std::uint16_t v : riga)
                    somma += v;
        for (const auto &riga : mappe[2])
            for (std::size_t c = 0; c < riga.size(); c += 4)
                somma += ((std::uint32_t(riga[c]) << 4 | riga[c + 1]) << 4 | riga[c + 2]) << 4 | riga[c + 3];
        return std::uint16_t(somma & 0xFFFF);
    }

    // The answer to a request payload this memory serves; nothing for any other request.
    // An impossible request (range outside its area, bad selector, short request) gets the
    // negative answer 0x7F service 0x31 (request out of range).
    std::optional<QByteArray> Servo(const QByteArray &richiesta)
    {
        if (richiesta.size() < 2)
            return std::nullopt;
        const auto servizio = std::uint8_t(richiesta[0]);
        const auto lid = std::uint8_t(richiesta[1]);
        if (servizio == 0x21 && lid == 0xF0)
            return LetturaParametri(richiesta);
        if (servizio == 0x21 && lid == 0xB7)
            return LetturaBlocco(richiesta);
        if (servizio == 0x21 && lid == 0xBC)
            return LetturaRiga(richiesta);
        if (lid == 0xB4 && (servizio == 0x21 || servizio == 0x3B))
            return SetLimiti(richiesta);
        if (servizio == 0x3B && lid == 0xB7)
            return ScritturaBlocco(richiesta);
        if (servizio == 0x3B && (lid == 0xBC || lid == 0xBD))
            return ScritturaRiga(richiesta, lid == 0xBD);
        return std::nullopt;
    }

    // The maps' enable byte: the low byte of the map area's record 2 (its high byte kept).
    std::uint8_t Abilitazione() const { return Basso(IndirizzoMappa(RecordAbilitazione)); }
    void ImpostoAbilitazione(std::uint8_t valore) { ScrivoBasso(IndirizzoMappa(RecordAbilitazione), valore); }

    // The image as text: one line per word of the two areas ("address=hex", the word as a
    // value), then the maps ("m r c=hex"). Saved atomically.
    bool SalvoFile(const QString &percorso) const
    {
        QSaveFile file(percorso);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        QTextStream out(&file);
        for (std::uint32_t a = InizioParametri; a <= FineParametri; a += 2)
            out << QString::number(a, 16) << '=' << QString::number(Parola(a), 16) << '\n';
        for (std::uint32_t a = InizioMappe; a <= FineMappe; a += 2)
            out << QString::number(a, 16) << '=' << QString::number(Parola(a), 16) << '\n';
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    out << "mappa " << m << ' ' << r << ' ' << c << '=' << QString::number(mappe[m][r][c], 16) << '\n';
        out.flush();
        return file.commit();
    }
    // Reads a file written by SalvoFile ("abilitazione=hex", which older ones carry after the
    // maps, sets the enable byte); false (and nothing changed) when a line is not sound.
    bool CaricoFile(const QString &percorso)
    {
        QFile file(percorso);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        MemoriaEcu nuova = *this;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString riga = in.readLine().trimmed();
            if (riga.isEmpty())
                continue;
            const qsizetype uguale = riga.indexOf(u'=');
            bool ok = uguale > 0;
            const uint valore = ok ? riga.mid(uguale + 1).toUInt(&ok, 16) : 0;
            if (!ok || valore > 0xFFFF)
                return false;
            const QString chiave = riga.left(uguale);
            if (chiave.startsWith(QLatin1String("mappa "))) {
                const QStringList p = chiave.split(u' ');
                if (p.size() != 4)
                    return false;
                const int m = p[1].toInt(), r = p[2].toInt(), c = p[3].toInt();
                if (m < 0 || m > 2 || r < 0 || r > 15 || c < 0 || c > 15)
                    return false;
                nuova.mappe[m][r][c] = std::uint16_t(valore);
            } else if (chiave == QLatin1String("abilitazione")) {
                nuova.ImpostoAbilitazione(std::uint8_t(valore));
            } else {
                const uint a = chiave.toUInt(&ok, 16);
                if (!ok)
                    return false;
                nuova.ScrivoParola(a, std::uint16_t(valore));
            }
        }
        *this = nuova;
        return true;
    }

    std::array<std::array<std::array<std::uint16_t, 16>, 16>, 3> mappe{};
    // Every write request answered positively (0x3B 0xB7, 0xB4, 0xBC, 0xBD), in the order they
    // came.
    std::vector<QByteArray> scrittureConfermate;

private:
    static std::uint32_t Mescolo(std::uint32_t seme, std::uint32_t i)
    {
        std::uint32_t x = (i + 1) * 2654435761u ^ (seme * 40503u);
        x ^= x >> 13;
        return (x * 2246822519u) >> 16;
    }
    static std::uint32_t ValoreCella(std::uint32_t seme, int m, int r, int c)
    {
        switch (m) {
        case 0: return 400 + 40 * std::uint32_t(r) + 8 * std::uint32_t(c) + seme % 7;  // ticks
        case 1: return 1024 + std::uint32_t((r - 8) * 16 + c) % 512;                  // factors
        default: return std::uint32_t(r + c + int(seme)) % 8;                          // states
        }
    }
    static QByteArray Negativa(std::uint8_t servizio)
    {
        QByteArray n;
        n.append(char(0x7F)).append(char(servizio)).append(char(0x31));
        return n;
    }
    static QByteArray Testa(std::uint8_t servizio, std::uint8_t lid)
    {
        QByteArray r;
        r.append(char(servizio)).append(char(lid));
        return r;
    }

    QByteArray LetturaParametri(const QByteArray &r) const
    {
        if (r.size() != 6)
            return Negativa(0x21);
        const std::uint32_t a = std::uint8_t(r[2]) | (std::uint8_t(r[3]) << 8) | (std::uint8_t(r[4]) << 16);
        const int parole = std::uint8_t(r[5]);
        if (parole == 0 || a < InizioParametri || a + 2u * std::uint32_t(parole) - 1 > FineParametri)
            return Negativa(0x21);
        return Testa(0x61, 0xF0) + Parole(a, parole);
    }
    QByteArray LetturaBlocco(const QByteArray &r) const
    {
        if (r.size() != 5)
            return Negativa(0x21);
        const std::uint32_t a = std::uint8_t(r[2]) | (std::uint8_t(r[3]) << 8);
        const int n = std::uint8_t(r[4]);
        if (n == 0 || n % 2 != 0 || a < InizioMappe || a + std::uint32_t(n) - 1 > FineMappe)
            return Negativa(0x21);
        return Testa(0x61, 0xB7) + Parole(a, n / 2);
    }
    // 0x21 0xB4: the breakpoints; 0x3B 0xB4 + their 102 bytes: stored (0x7F 0x3B 0x13 for a
    // write of another length).
    QByteArray SetLimiti(const QByteArray &r)
    {
        if (std::uint8_t(r[0]) == 0x21)
            return r.size() == 2 ? Testa(0x61, 0xB4) + Limiti() : Negativa(0x21);
        if (r.size() != 2 + 2 * ParoleLimiti)
            return QByteArray("\x7F\x3B\x13", 3);
        ImpostoLimiti(r.mid(2));
        scrittureConfermate.push_back(r);
        return Testa(0x7B, 0xB4);
    }
    QByteArray LetturaRiga(const QByteArray &r) const
    {
        if (r.size() != 3)
            return Negativa(0x21);
        const int s = std::uint8_t(r[2]);
        QByteArray risposta = Testa(0x61, 0xBC);
        risposta.append(char(s));
        if (s == 0x40)
            return risposta.append(char(Abilitazione()));
        const int m = (s >> 4) - 1;
        if (m < 0 || m > 2)
            return Negativa(0x21);
        for (std::uint16_t v : mappe[m][s & 0x0F])
            risposta.append(char(v & 0xFF)).append(char(v >> 8));
        return risposta;
    }
    QByteArray ScritturaBlocco(const QByteArray &r)
    {
        if (r.size() < 5 || r.size() != 5 + std::uint8_t(r[4]))
            return Negativa(0x3B);
        const std::uint32_t a = std::uint8_t(r[2]) | (std::uint8_t(r[3]) << 8);
        for (int i = 0; i < std::uint8_t(r[4]); ++i)
            Scrivo(a + std::uint32_t(i), std::uint8_t(r[5 + i]));
        scrittureConfermate.push_back(r);
        return Testa(0x7B, 0xB7);
    }
    // 0xBC: selector + 16 words least significant byte first (or the enable byte);
    // 0xBD: selector + 16 words most significant byte first.
    QByteArray ScritturaRiga(const QByteArray &r, bool altoPrima)
    {
        if (r.size() < 3)
            return Negativa(0x3B);
        const int s = std::uint8_t(r[2]);
        if (s == 0x40 && !altoPrima && r.size() == 4) {
            ImpostoAbilitazione(std::uint8_t(r[3]));
            scrittureConfermate.push_back(r);
            return Testa(0x7B, 0xBC);
        }
        const int m = (s >> 4) - 1;
        if (m < 0 || m > 2 || r.size() != 3 + 32)
            return Negativa(0x3B);
        for (int c = 0; c < 16; ++c) {
            const auto b0 = std::uint8_t(r[3 + 2 * c]), b1 = std::uint8_t(r[4 + 2 * c]);
            mappe[m][s & 0x0F][c] = altoPrima ? std::uint16_t(b0 << 8 | b1) : std::uint16_t(b1 << 8 | b0);
        }
        scrittureConfermate.push_back(r);
        return Testa(0x7B, std::uint8_t(altoPrima ? 0xBD : 0xBC));
    }

    std::array<std::uint8_t, ByteParametri> parametri{};
    std::array<std::uint8_t, ByteMappe> areaMappe{};
    std::map<std::uint32_t, std::uint8_t> sparsa;
};

class EcuSimulata;
// Registers the block reads (0x21 0xF0, 0xB7, 0xBC) and the map writes (0x3B 0xB7, 0xBC, 0xBD)
// of the memory with the ECU's services (Memoria.cpp, in the simulator library). The
// breakpoints 0xB4 go with the installation sets (ImpiantoSimulato), over this memory.
void InstalloMemoria(EcuSimulata &ecu, std::shared_ptr<MemoriaEcu> memoria = std::make_shared<MemoriaEcu>());

} // namespace ecusim
