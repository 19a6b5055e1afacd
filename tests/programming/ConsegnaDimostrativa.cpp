#include "ConsegnaDimostrativa.h"
#include "Supporto.h"

#include "EcuSimulata.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <vector>

namespace consegna {

namespace {

// The start code at 0xE0000: its last four digits must not be "0000".
constexpr std::uint16_t CodiceAvvio[] = {0x1234, 0x5678};
constexpr int PrimoRecordIdentificativo = 3;

bool Scrivo(const QString &percorso, const QByteArray &testo, QString *errore)
{
    if (!QDir().mkpath(QFileInfo(percorso).absolutePath())) {
        if (errore)
            *errore = QStringLiteral("cannot make the folder of ") + percorso;
        return false;
    }
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(testo) != testo.size() || !file.commit()) {
        if (errore)
            *errore = QStringLiteral("cannot write ") + percorso;
        return false;
    }
    return true;
}

// The software: its name line, then lines of 126 bytes that leave the flash blank up to
// 0xE4000, 64 bytes after it and the rest of the flash blank again.
QByteArray TestoSoftware()
{
    return supporto::Testo(
        supporto::SoftwareIntero(QString::fromLatin1(Software), QByteArray(0x4000, char(0xFF)) + supporto::Sequenza(64, 0x30)));
}

// The map image of the simulator's factory memory as a map read writes it: the map area's
// words (signed past the checksum word, the type line 0), then the three maps' cells; the
// software's name in lines 24 to 29 and the sum in line 1.
std::vector<std::int32_t> MappaAvvio(const ecusim::MemoriaEcu &m)
{
    std::vector<std::int32_t> r;
    for (std::uint32_t a = ecusim::MemoriaEcu::InizioMappe; a <= ecusim::MemoriaEcu::FineMappe; a += 2)
        r.push_back(std::int32_t(ecu::ParolaInValore(m.Parola(a), a > ecusim::MemoriaEcu::InizioMappe)));
    for (const auto &mappa : m.mappe)
        for (const auto &riga : mappa)
            for (std::uint16_t cella : riga)
                r.push_back(std::int16_t(cella));
    r[ecu::FileMappe::RigaTipo - 1] = 0;
    const QByteArray nome = QByteArray(Software) + ' ';
    for (int i = 0; i < 6; ++i)
        r[std::size_t(ecu::FileMappe::PrimaRigaNome - 1 + i)] =
            std::uint8_t(nome[2 * i]) * 256 + std::uint8_t(nome[2 * i + 1]);
    r[0] = ecu::images::ChecksumMappa(r);
    return r;
}

// The parameter file of the simulator's factory memory, its first records the start code and
// the software's identifier (two characters a word, high byte first) and record 9 the maps'
// sum; one record a line, as the working copy holds them.
QByteArray ParametriAvvio(ecusim::MemoriaEcu &m, std::uint16_t sommaMappe)
{
    const auto scrivo = [&m](int record, std::uint16_t parola) {
        m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(record), parola);
    };
    scrivo(1, CodiceAvvio[0]);
    scrivo(2, CodiceAvvio[1]);
    const QByteArray id = QByteArray(Software) + '\0';
    for (int i = 0; i < 6; ++i)
        scrivo(PrimoRecordIdentificativo + i, std::uint16_t(std::uint8_t(id[2 * i]) << 8 | std::uint8_t(id[2 * i + 1])));
    scrivo(ecu::FileParametri::RecordChecksumMappe, sommaMappe);
    QByteArray testo;
    for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n) {
        const std::uint16_t parola = m.Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        testo += ecu::FormaStandard(ecu::ParolaInValore(parola, !ecu::FileParametri::SenzaSegno(n))) + "\r\n";
    }
    return testo;
}

// The start calibration of a fuel: START + the image's and the maps' extensions.
bool ScrivoAvvio(const QString &cartella, QString *errore)
{
    const shell::Edizione &e = shell::edizione();
    ecusim::EcuSimulata ecu;
    ecusim::MemoriaEcu &m = ecu.memoria();
    const std::vector<std::int32_t> mappe = MappaAvvio(m);
    if (!Scrivo(cartella + QStringLiteral("START") + e.EstMappe, supporto::TestoMappa(mappe), errore))
        return false;
    QTemporaryDir lavoro;
    const QString parametri = lavoro.filePath(QStringLiteral("START.TMP"));
    if (!lavoro.isValid() || !Scrivo(parametri, ParametriAvvio(m, std::uint16_t(mappe[0])), errore))
        return false;
    QDir().mkpath(cartella);
    if (ecu::images::ConvertoImmagineInS19(parametri, cartella + QStringLiteral("START")) != ecu::images::EsitoImmagine::Scritta) {
        if (errore)
            *errore = QStringLiteral("cannot write ") + cartella + QStringLiteral("START") + e.EstImmagine;
        return false;
    }
    return true;
}

} // namespace

bool CreoConsegna(const QString &cartella, QString *errore)
{
    const shell::Edizione &e = shell::edizione();
    if (e.modello() != shell::Modello::M93) {
        if (errore)
            *errore = QStringLiteral("the demonstration delivery is made for the model 93 only");
        return false;
    }
    const QDir radice(cartella);
    const QByteArray prodotti = "[" + QByteArray(Sezione) + "]\r\nSTANDARD=" + QByteArray(FileSoftware) + "\r\n";
    QStringList carburanti{QStringLiteral("LPG"), QStringLiteral("CNG")};
    QStringList cartelleSoftware{QStringLiteral("SOFTWARE/")};
    QStringList fileProdotti{e.FileProdotti};
    if (e.EdizioneKPW && !e.FileProdottiLiquid.isEmpty()) {
        carburanti << QStringLiteral("LIQUID");
        cartelleSoftware << QStringLiteral("SOFTWARE/LIQUID/");
        fileProdotti << e.FileProdottiLiquid;
    }
    for (const QString &nome : fileProdotti)
        if (!Scrivo(radice.filePath(nome), prodotti, errore))
            return false;
    for (const QString &sotto : cartelleSoftware)
        if (!Scrivo(radice.filePath(sotto + QLatin1String(FileSoftware)), TestoSoftware(), errore))
            return false;
    for (const QString &carburante : carburanti) {
        const QString avvio = radice.filePath(QStringLiteral("START_MAPS/%1/%2/STANDARD/").arg(carburante, QLatin1String(Sezione)));
        if (!ScrivoAvvio(avvio, errore))
            return false;
    }
    return true;
}

} // namespace consegna
