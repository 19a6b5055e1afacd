/*
 * Builds the contents of parameter images, map files and software files as lists of lines and lays
 * them out as a calibration archive in a temporary program folder. The builders only return lines;
 * Scrivo turns them into bytes and is the way every archive and products file reaches the disk.
 * The language helpers write their file first, then the setting that names it, and only then have
 * the shell choose the language, since the choice has to find both in place. IdentificoEcu touches
 * no file: it sets the identity in the link state shared by the whole process.
 */
#include "AmbienteTaratura.h"

#include "ecu/images/MappaImmagine.h"
#include "kline/StatoLink.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/TestiSenzaChiave.h"
#include "support/TestiVuoti.h"

#include <QFile>

#include <gtest/gtest.h>

namespace provataratura {

// The first record holds 4 code bytes, the identifier and a zero byte, filled up to 84 bytes: with
// an identifier of 11 characters that is 16 bytes and 68 of filling. The loop starts at the third
// record and cuts the last one at the end of the area: it begins at 0xE1848 and holds 0xE1866 -
// 0xE1848 = 30 bytes.
QStringList ImmagineParametri(const QByteArray &identificativo, const QByteArray &codice)
{
    QByteArray dati = codice + identificativo + QByteArray(1, '\0');
    dati += supporto::Sequenza(84 - int(dati.size()), 0x40);
    QStringList righe{supporto::Record('0', 0, QByteArray("HEADER")), supporto::S2(0xE0000, dati),
                      supporto::S2(0xE0054, supporto::Sequenza(84, 0x10))};
    // The rest of the parameter area, as every writer writes it: to 0xE1865.
    for (std::uint32_t a = 0xE00A8; a <= 0xE1865; a += 84)
        righe << supporto::S2(a, supporto::Sequenza(int(std::min<std::uint32_t>(84, 0xE1866 - a)), std::uint8_t(a >> 4)));
    // S8 is the end record that goes with the 24-bit addresses of S2: count 04, address 000000,
    // and checksum FB, the complement of 04.
    righe << QStringLiteral("S804000000FB");
    return righe;
}

QStringList FileSoftware(const QString &identificativo)
{
    return {supporto::Intestazione(identificativo), supporto::S2(0xE4000, supporto::Sequenza(16))};
}

QStringList FileMappa(const QByteArray &nome, int tipo, std::optional<int> checksum)
{
    // Index i holds record i + 1, so record 1 is r[0]. The filling starts at index 29, just past
    // the six name records.
    std::vector<std::int32_t> r(ecu::images::RecordFileMappa, 0);
    for (int i = 29; i < ecu::images::RecordFileMappa; ++i)
        r[std::size_t(i)] = (i * 37) % 200;
    r[22] = tipo;
    // Two characters go into each record, the first as the high byte: "V9" gives 86 * 256 + 57 =
    // 22073. An identifier of 11 characters gets a zero as its last low byte.
    const QByteArray n = nome.leftJustified(12, '\0');
    for (int i = 0; i < 6; ++i)
        r[std::size_t(23 + i)] = std::uint8_t(n[2 * i]) * 256 + std::uint8_t(n[2 * i + 1]);
    // Record 2 is still 0 here, so the difference is what it has to add to the sum. The mask keeps
    // it in 16 bits: a difference of -200 is stored as 65336.
    if (checksum)
        r[1] = (*checksum - ecu::images::ChecksumMappa(r)) & 0xFFFF;
    // Computed last, once the type, the name and record 2 have their final values; a record
    // changed after this would no longer match it.
    r[0] = ecu::images::ChecksumMappa(r);
    QStringList righe{QStringLiteral("* a comment line the copy leaves out")};
    for (std::int32_t v : r)
        righe << QStringLiteral("%1").arg(v, 6, 10, QLatin1Char('0'));
    return righe;
}

QStringList FileEsadecimale(const QString &identificativo, const QByteArray &dati, int righeVuote)
{
    QStringList righe{supporto::Intestazione(identificativo)};
    // A line of 252 digits F is 126 bytes of 0xFF, so each blank line moves the data 126 bytes
    // further on.
    for (int i = 0; i < righeVuote; ++i)
        righe << QString(252, u'F');
    // The last line is as short as the bytes left: 200 bytes give one line of 252 digits and one
    // of 148.
    for (int i = 0; i < dati.size(); i += 126)
        righe << QString::fromLatin1(dati.mid(i, 126).toHex().toUpper());
    return righe;
}

void Scrivo(const testsupport::TempFolder &cartella, const QString &percorso, const QStringList &righe)
{
    cartella.write(QString(percorso).replace(u'\\', u'/'), supporto::Testo(righe));
}

void ScrivoArchivio(const testsupport::TempFolder &cartella)
{
    // Two records only, far from the 848 that FileMappa writes: enough for a .A93 file to exist
    // beside its image, not to be read as a whole map.
    const QStringList mappa{QStringLiteral("012345"), QStringLiteral("000000")};
    const QString utente = QString::fromLatin1(CartellaUtente) + u'\\';
    Scrivo(cartella, utente + QStringLiteral("SET1.F93"), ImmagineParametri("V93AA005001"));
    Scrivo(cartella, utente + QStringLiteral("SET1.A93"), mappa);
    Scrivo(cartella, utente + QStringLiteral("SET2.F93"), ImmagineParametri("V93AA005001"));
    Scrivo(cartella, utente + QStringLiteral("ALONE.A93"), mappa);
    const QString edizione = QString::fromLatin1(CartellaEdizione) + u'\\';
    // A plain literal will do for this code because it has no zero byte; the default code contains
    // zeros and therefore needs its explicit length.
    Scrivo(cartella, edizione + QStringLiteral("PANDA1.F93"), ImmagineParametri("V93AA005001", "\x12\x34\x56\x78"));
    Scrivo(cartella, edizione + QStringLiteral("PANDA1.A93"), mappa);
    const QString liquid = QString::fromLatin1(CartellaLiquid) + u'\\';
    Scrivo(cartella, liquid + QStringLiteral("LIQ1.F93"), ImmagineParametri("V93AA005001"));
    Scrivo(cartella, liquid + QStringLiteral("LIQ1.A93"), mappa);

    const std::pair<const char *, const char *> software[] = {
        {"SW004", "V93AA004001"}, {"SW005", "V93AA005001"}, {"SW006", "V93AA006001"}, {"SW007", "V93AA007001"},
        {"SWALT", "V93AB006001"}, {"SWVAR", "V93AA006002"}, {"SWHW", "V93AA006A01"}};
    for (const auto &[nome, id] : software)
        Scrivo(cartella, QStringLiteral("SOFTWARE\\%1.S19").arg(QLatin1String(nome)), FileSoftware(QLatin1String(id)));
    Scrivo(cartella, QStringLiteral("SOFTWARE\\LIQUID\\LQ006.S19"), FileSoftware(QStringLiteral("V93AA006001")));

    const QStringList prodotti{QStringLiteral("[%1]").arg(QLatin1String(CodiceEcu)), QStringLiteral("STANDARD=SW006.S19"),
                               QStringLiteral("VERSIONE_1=SW005.S19"), QStringLiteral("VERSIONE_2=SW004.S19")};
    const QStringList liquidi{QStringLiteral("[%1]").arg(QLatin1String(CodiceEcu)), QStringLiteral("STANDARD=LQ006.S19")};
    for (const char *nome : {"PRODOTTI_93.INI", "PRODOTTI_93M.INI"})
        Scrivo(cartella, QLatin1String(nome), prodotti);
    for (const char *nome : {"PRODOTTI_93_LIQUID.INI", "PRODOTTI_93M_LIQUID.INI"})
        Scrivo(cartella, QLatin1String(nome), liquidi);
}

void CopioTesti(const testsupport::TempFolder &cartella)
{
    QFile lingua(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
    // A failed ASSERT leaves only this function, so the calling test runs on without the language
    // file.
    ASSERT_TRUE(lingua.open(QIODevice::ReadOnly));
    cartella.write(QStringLiteral("INGLESE.L93"), lingua.readAll());
}

void ScelgoTestiSenza(const testsupport::TempFolder &cartella, const char *sezione, const char *chiave)
{
    const std::optional<QByteArray> testo =
        testsupport::TestiSenzaChiave(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), sezione, chiave);
    // An absent key stops the helper here, before the settings are changed; otherwise a misspelt
    // key would leave the test running on complete texts.
    ASSERT_TRUE(testo) << sezione << " " << chiave << " is no key of INGLESE.L93";
    cartella.write(QStringLiteral("PROVA.L93"), *testo);
    shell::ScrivoProfilo(shell::FileImpostazioni().path(), QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA"),
                         QStringLiteral("PROVA"));
    shell::ScelgoLingua();
    ASSERT_EQ(shell::stato().Lingua, QStringLiteral("PROVA"));
}

void ScelgoTestiVuoti(const testsupport::TempFolder &cartella)
{
    const std::optional<QByteArray> testo = testsupport::TestiVuoti(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
    ASSERT_TRUE(testo) << "INGLESE.L93 cannot be read";
    cartella.write(QStringLiteral("PROVA.L93"), *testo);
    shell::ScrivoProfilo(shell::FileImpostazioni().path(), QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA"),
                         QStringLiteral("PROVA"));
    shell::ScelgoLingua();
    ASSERT_EQ(shell::stato().Lingua, QStringLiteral("PROVA"));
}

// Sets the three identity fields and the loader level only. The flag that an identification was
// received and the last ECU identified stay as they were.
void IdentificoEcu(int livelloCaricatore)
{
    kline::StatoLink &s = kline::stato();
    s.IdentificazioneECU.CodiceHardware = QString::fromLatin1(CodiceEcu);
    s.IdentificazioneECU.Matricola = QString::fromLatin1(MatricolaEcu);
    s.IdentificazioneECU.Codice77 = QString::fromLatin1(Codice77Ecu);
    s.LivelloCaricatore = livelloCaricatore;
}

} // namespace provataratura
