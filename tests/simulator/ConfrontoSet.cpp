/*
 * Compares what a simulated ECU holds with the files it should have been programmed from: the
 * flash against an image of S-records, the maps against a list of numbers. The comparisons return
 * an empty string when all agrees, otherwise a sentence on the first problem found. ConfrontoSet
 * checks the flash first and goes on to the maps only if that passes. Both file readers start from
 * Righe, which gives trimmed, non-empty lines.
 */
#include "ConfrontoSet.h"

#include "EcuSimulata.h"

#include <QFile>


namespace ecusim {

namespace {

// 80 single records followed by three maps of 16 by 16 cells: 80 + 768 = 848.
constexpr int RecordMappe = 848;
constexpr int RecordBlocchi = 80;

// An unreadable file and an empty one both give an empty list; letto tells them apart.
QList<QByteArray> Righe(const QString &percorso, bool &letto)
{
    QFile f(percorso);
    letto = f.open(QIODevice::ReadOnly);
    QList<QByteArray> righe;
    if (!letto)
        return righe;
    for (const QByteArray &r : f.readAll().split('\n'))
        if (!r.trimmed().isEmpty())
            righe << r.trimmed();
    return righe;
}

QString Esadecimale(std::uint32_t n)
{
    return QString::number(n, 16).toUpper();
}

QString ConfrontoFlash(EcuSimulata &ecu, const QString &immagine)
{
    bool letto = false;
    const QList<QByteArray> righe = Righe(immagine, letto);
    if (!letto)
        return QStringLiteral("cannot read ") + immagine;
    // Starts as erased flash, so addresses that no data line covers must read FF. The + 1 is there
    // because FineSet is the last address included.
    QByteArray atteso(int(FineSet - InizioSet + 1), char(0xFF));
    int dati = 0;
    for (const QByteArray &r : righe) {
        // An S1 record's 16-bit address lies in the page of the set's area, as the flash
        // programs it.
        const bool s1 = r.startsWith("S1");
        if (!s1 && !r.startsWith("S2"))
            continue;
        const int larghezza = s1 ? 2 : 3;
        const QByteArray b = QByteArray::fromHex(r.mid(2));
        // The first byte counts all those after it: address, data and checksum. A line with two
        // data bytes and a 16-bit address has count 5 and 6 bytes in all.
        if (b.size() < larghezza + 2 || b.size() != std::uint8_t(b[0]) + 1)
            return QStringLiteral("bad data line ") + QString::fromLatin1(r);
        std::uint32_t a = s1 ? InizioSet & 0xFF0000 : 0;
        // Address bytes come high byte first: three of them are shifted by 16, 8 and 0, two by 8
        // and 0.
        for (int i = 0; i < larghezza; ++i)
            a |= std::uint32_t(std::uint8_t(b[1 + i])) << (8 * (larghezza - 1 - i));
        const QByteArray d = b.mid(1 + larghezza, b.size() - larghezza - 2);
        // Compares the address of the last data byte, hence the - 1. Passing this keeps the
        // replacement below inside the buffer, whose length must not change.
        if (a < InizioSet || a + std::uint32_t(d.size()) - 1 > FineSet)
            return QStringLiteral("data line outside E0000..E3FF0 at ") + Esadecimale(a);
        atteso.replace(int(a - InizioSet), int(d.size()), d);
        dati += int(d.size());
    }
    // Otherwise an image without data would be compared as a fully erased area, and an
    // unprogrammed flash would pass.
    if (dati == 0)
        return QStringLiteral("no S1 or S2 data in ") + immagine;
    // Words where the area has them, the last byte of the range alone.
    const QByteArray flash = ecu.flash().Leggo(InizioSet, int(atteso.size()));
    // Words are high byte first. The range has an odd length, so its last byte has no partner and
    // is compared by itself.
    const auto parola = [](const QByteArray &b, int i) {
        return i + 1 < b.size() ? std::uint16_t(std::uint8_t(b[i]) << 8 | std::uint8_t(b[i + 1])) : std::uint16_t(std::uint8_t(b[i]));
    };
    for (int i = 0; i < atteso.size(); i += 2)
        if (parola(flash, i) != parola(atteso, i))
            return QStringLiteral("flash %1 reads %2, the image %3")
                .arg(Esadecimale(InizioSet + std::uint32_t(i)), Esadecimale(parola(flash, i)), Esadecimale(parola(atteso, i)));
    return {};
}

} // namespace

QString ConfrontoMappe(EcuSimulata &ecu, const QString &mappe)
{
    const std::optional<std::vector<std::uint16_t>> letti = LeggoRecordMappa(mappe);
    if (!letti)
        return QStringLiteral("the map member is not 848 whole numbers: ") + mappe;
    const std::vector<std::uint16_t> &record = *letti;
    const MemoriaEcu &m = ecu.memoria();
    // Map records are numbered from 1 and the list from 0.
    for (int n = 1; n <= RecordBlocchi; ++n) {
        const std::uint16_t parola = m.Parola(MemoriaEcu::IndirizzoMappa(n));
        if (parola != record[std::size_t(n - 1)])
            return QStringLiteral("map record %1 holds %2, the member %3").arg(n).arg(parola).arg(record[std::size_t(n - 1)]);
    }
    for (int k = 0; k < 3 * 256; ++k) {
        // One index runs over all three maps: k = 300 is map index 1, row 2, cell 12, held in
        // record 380 of the list. The message numbers maps from 1 but rows and cells from 0.
        const std::uint16_t v = m.mappe[std::size_t(k / 256)][std::size_t(k / 16 % 16)][std::size_t(k % 16)];
        if (v != record[std::size_t(RecordBlocchi + k)])
            return QStringLiteral("map %1 row %2 cell %3 holds %4, the member %5")
                .arg(k / 256 + 1).arg(k / 16 % 16).arg(k % 16).arg(v).arg(record[std::size_t(RecordBlocchi + k)]);
    }
    // The ECU's own check of its maps: the checksum it holds against the one its words give.
    if (const std::uint16_t calcolato = m.ChecksumMappe(); calcolato != record[0])
        return QStringLiteral("map checksum %1 held, the maps give %2").arg(record[0]).arg(calcolato);
    return {};
}

std::optional<std::vector<std::uint16_t>> LeggoRecordMappa(const QString &percorso)
{
    bool letto = false;
    QList<QByteArray> righe = Righe(percorso, letto);
    // Comment lines ("*"), as the start maps and the archive's map files may hold, are no records.
    righe.removeIf([](const QByteArray &r) { return r.startsWith('*'); });
    // Counted after the comment lines are gone, so they do not upset the total.
    if (!letto || righe.size() != RecordMappe)
        return std::nullopt;
    std::vector<std::uint16_t> record;
    for (QByteArray r : righe) {
        const bool negativo = r.count('-') == 1;
        r.replace("-", "");
        bool ok = false;
        const int v = r.toInt(&ok);
        // Accepts -32768 to 65535, so a word may be written signed or unsigned: -1 and 65535 store
        // the same 16 bits. A plus sign is refused here because toInt would accept it.
        if (!ok || r.startsWith('+') || (negativo ? v > 32768 : v > 65535))
            return std::nullopt;
        record.push_back(std::uint16_t(negativo ? -v : v));
    }
    return record;
}

QString ConfrontoSet(EcuSimulata &ecu, const QString &immagine, const QString &mappe)
{
    const QString flash = ConfrontoFlash(ecu, immagine);
    return flash.isEmpty() ? ConfrontoMappe(ecu, mappe) : flash;
}

} // namespace ecusim
