#include "ecu/images/FileULP.h"

#include "ecu/images/FileS19.h"
#include "ecu/images/RecordS19.h"


namespace programming {

namespace {

constexpr qsizetype InizioDatiS2 = 10;        // characters 11 on

std::uint32_t IndirizzoS2(QStringView riga)
{
    return ValoreEsadecimale(riga.mid(4, 6));
}

} // namespace

void CalcoloXorS19(const QString &riga, std::uint32_t &parola, bool &primaParola)
{
    if (!riga.startsWith(u"S2"))
        return;
    const std::uint32_t indirizzo = IndirizzoS2(riga);
    if (indirizzo < FileULP::InizioControllo || indirizzo > FileULP::FineControllo)
        return;
    const QStringView testo(riga);
    // Steps of two bytes from the first data byte while a step starts before the checksum's
    // last digit, so an odd last byte pairs with the checksum.
    for (qsizetype i = InizioDatiS2; i <= testo.size() - 3; i += 4) {
        const std::uint32_t valore = ValoreEsadecimale(testo.mid(i, 2)) * 256 + ValoreEsadecimale(testo.mid(i + 2, 2));
        parola = primaParola ? valore : (parola ^ valore);
        primaParola = false;
    }
}

QString RecordControllo(std::uint32_t parola)
{
    const QString parole = CifreEsadecimali(parola & 0xFFFF, 4).repeated(2);
    const QString corpo = QStringLiteral("05") + parole;
    return QStringLiteral("S8") + corpo + CalcoloChecksumRigaS19(corpo);
}

QString PatchoIdentificativo(const QString &riga, const QString &identificativo)
{
    QString patchata = riga;
    const QByteArray caratteri = identificativo.left(LunghezzaIdentificativo).toLatin1();
    const qsizetype fineDati = riga.size() - 2;
    for (qsizetype i = 0; i < caratteri.size(); ++i) {
        const qsizetype posizione = ImmagineS19::InizioCifreSoftware + 2 * i;
        if (posizione + 2 > fineDati)
            break;
        patchata.replace(posizione, 2, CifreEsadecimali(std::uint8_t(caratteri[i]), 2));
    }
    if (patchata.size() < 4)
        return patchata;
    return patchata.left(fineDati) + CalcoloChecksumRigaS19(QStringView(patchata).mid(2, fineDati - 2));
}

bool PreparoFileULP(const QString &sorgente, const QString &software, const QString &destinazione,
                    const QString &identificativo, QString *errore)
{
    const std::optional<QStringList> righe = LeggoRighe(sorgente);
    if (!righe)
        return false;
    QStringList scritte;
    std::uint32_t parola = 0;
    bool primaParola = true;
    for (const QString &riga : *righe) {
        const bool s2 = riga.startsWith(u"S2");
        if (!s2 && !riga.startsWith(u"S0") && !riga.startsWith(u"S1"))
            continue;
        if (s2 && IndirizzoS2(riga) >= FileULP::PrimoEscluso)
            continue;
        // A damaged record must never reach the ECU.
        if (!ControlloRigaS19(riga))
            return false;
        if (s2 && IndirizzoS2(riga) == FileULP::IndirizzoIdentificativo)
            scritte << PatchoIdentificativo(riga, identificativo);
        else
            scritte << riga;
        if (s2)
            CalcoloXorS19(scritte.back(), parola, primaParola);
    }
    // Both check words are the same fold of the same records.
    if (software.trimmed().isEmpty())
        scritte << RecordControllo(parola);
    return ScrivoRighe(destinazione, scritte, errore);
}

} // namespace programming
