#include "ecu/images/FileULP.h"

#include "ecu/images/FileS19.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/RecordS19.h"
#include "shell/File.h"


namespace ecu::images {

namespace {

// Folds the data words of a sound S2 record in the check area.
void PiegoParole(const RigaS19 &r, std::uint32_t &parola, bool &primaParola)
{
    if (r.tipo != TipoRecord::S2 || r.indirizzo < FileULP::InizioControllo || r.indirizzo > FileULP::FineControllo)
        return;
    // Steps of two bytes from the first data byte while a step starts before the checksum's
    // last digit, so an odd last byte pairs with the checksum.
    const QString testo = r.dati + r.checksum;
    for (qsizetype i = 0; i <= testo.size() - 3; i += 4) {
        const std::uint32_t valore = ValoreEsadecimale(QStringView(testo).mid(i, 2)) * 256
                                     + ValoreEsadecimale(QStringView(testo).mid(i + 2, 2));
        parola = primaParola ? valore : (parola ^ valore);
        primaParola = false;
    }
}

} // namespace

void CalcoloXorS19(const QString &riga, std::uint32_t &parola, bool &primaParola)
{
    const RecordLetto letto = LeggoRecordS19(riga);
    if (letto.integro)
        PiegoParole(*letto.campi, parola, primaParola);
}

QString RecordControllo(std::uint32_t parola)
{
    const QString parole = CifreEsadecimali(parola & 0xFFFF, 4).repeated(2);
    const QString corpo = QStringLiteral("05") + parole;
    return QStringLiteral("S8") + corpo + CalcoloChecksumRigaS19(corpo);
}

QString PatchoIdentificativo(const QString &riga, const QString &identificativo)
{
    const QString cifre = QString::fromLatin1(identificativo.left(LunghezzaIdentificativo).toLatin1().toHex().toUpper());
    return ScrivoSuDatiS19(riga, FileULP::PrimoByteIdentificativo, cifre);
}

bool PreparoFileULP(const QString &sorgente, const QString &software, const QString &destinazione,
                    const QString &identificativo, QString *motivo, QString *errore)
{
    // A damaged record must never reach the ECU: every record line is sound, those dropped too.
    std::vector<RecordDelFile> record;
    const bool letto = ScorroRecordS19(sorgente, [&record](const RecordDelFile &r) {
        record.push_back(r);
        return true;
    }, motivo);
    return letto && PreparoFileULP(record, software, destinazione, identificativo, motivo, errore);
}

bool PreparoFileULP(const std::vector<RecordDelFile> &record, const QString &software, const QString &destinazione,
                    const QString &identificativo, QString *motivo, QString *errore, QStringList *righe)
{
    QStringList scritte;
    std::uint32_t parola = 0;
    bool primaParola = true;
    // The identifier's bytes go wherever the records carry them, whatever their type and length.
    const QByteArray byte = identificativo.left(LunghezzaIdentificativo).toLatin1();
    for (const RecordDelFile &r : record) {
        const RigaS19 &c = r.campi;
        const bool s2 = c.tipo == TipoRecord::S2;
        if ((!s2 && c.tipo != TipoRecord::S0 && c.tipo != TipoRecord::S1) || (s2 && c.indirizzo >= FileULP::PrimoEscluso))
            continue;
        const QString testo = c.tipo == TipoRecord::S0
                                  ? r.testo
                                  : ScrivoByteS19(r.testo, IndirizzoDati(c), FileULP::PrimoByteIdentificativo, byte);
        scritte << testo;
        if (testo != r.testo)
            CalcoloXorS19(testo, parola, primaParola);
        else
            PiegoParole(c, parola, primaParola);
    }
    // Both check words are the same fold of the same records.
    if (software.trimmed().isEmpty())
        scritte << RecordControllo(parola);
    QString perche;
    if (ScrivoRighe(destinazione, scritte, &perche)) {
        if (righe)
            *righe = std::move(scritte);
        return true;
    }
    if (motivo)
        *motivo = shell::MotivoNonScritto(destinazione, perche);
    if (errore)
        *errore = perche;
    return false;
}

} // namespace ecu::images
