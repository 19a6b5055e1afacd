#include "FileProvaAggiornamento.h"

#include "Supporto.h"

#include "ecu/images/ConversioniDownload.h"
#include "platform/ProfileFile.h"
#include "programming/Caricatore.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace provaaggiornamento {

namespace {

constexpr int ByteParametri = 0x1866;   // the parameter area 0xE0000..0xE1865

// A file of hexadecimal lines: its name line, then the bytes in lines of 126.
QByteArray Esadecimale(const QString &identificativo, const QByteArray &dati)
{
    QStringList righe{supporto::Intestazione(identificativo)};
    for (int i = 0; i < dati.size(); i += 126)
        righe << QString::fromLatin1(dati.mid(i, 126).toHex().toUpper());
    return supporto::Testo(righe);
}

bool Scrivo(const QString &percorso, const QByteArray &testo)
{
    QDir().mkpath(QFileInfo(percorso).path());
    QSaveFile f(percorso);
    return f.open(QIODevice::WriteOnly) && f.write(testo) == testo.size() && f.commit();
}

} // namespace

QByteArray Caricatore(const char *identificativo)
{
    return QByteArray(identificativo) + supporto::Sequenza(200, 0x10);
}

QByteArray SezioneSchema()
{
    return supporto::SezioneSchemaDiProva();
}

bool InstalloFile(const QString &cartella, const QString &fileProdotti, const QByteArray &righeStandard)
{
    const QDir dir(cartella);
    bool ok = true;
    // Records of an even number of data bytes, as the scrambling needs.
    const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
    const QByteArray dati12 = Caricatore("CARV93A0012") + char(0);
    QStringList righe12{supporto::Intestazione(QStringLiteral("JRM93L00012"))};
    for (int i = 0; i < dati12.size(); i += 40)
        righe12 << supporto::Cifro(supporto::S2(0xE4000 + std::uint32_t(i), dati12.mid(i, 40)), schema);
    ok = Scrivo(dir.filePath(QStringLiteral("CARICATORE/JRM93_12.S19")), supporto::Testo(righe12)) && ok;
    for (const char *livello : {"14", "16", "15"}) {
        const QString l = QString::fromLatin1(livello);
        ok = Scrivo(dir.filePath(QStringLiteral("CARICATORE/JRM93_%1.S19").arg(l)),
                    Esadecimale(QStringLiteral("JRM93L000") + l, Caricatore(("CARV93A00" + l).toLatin1().constData())))
             && ok;
    }
    // Beside them the newest loader as the programming screen's loader update takes it: the
    // name line of the edition's model, the level-16 loader's bytes.
    ok = Scrivo(dir.filePath(QLatin1String(CaricatoreAggiornamento)),
                Esadecimale(programming::PrefissoCaricatore(shell::edizione().modello()) + QStringLiteral("0016"),
                            Caricatore("CARV93A0016")))
         && ok;
    const QByteArray immagine = QByteArray(0x4000, char(0xFF)) + Caricatore("CARV93A0016") + supporto::Sequenza(300, 0x40);
    ok = Scrivo(dir.filePath(QStringLiteral("SOFTWARE/") + QLatin1String(Prodotti)),
                righeStandard.isEmpty() ? supporto::Testo(supporto::SoftwareIntero(QString::fromLatin1(SoftwareStandard), immagine))
                                        : righeStandard)
         && ok;
    static_assert(ByteParametri < 0x4000, "the parameter area lies below the loader");
    // The products file keeps its other sections: a delivery installed before keeps its own.
    const QString prodotti = dir.filePath(fileProdotti);
    QDir().mkpath(QFileInfo(prodotti).path());
    ok = platform::ProfileFile(prodotti).writeString(QString::fromLatin1(CodiceHardware), QStringLiteral("STANDARD"),
                                                     QString::fromLatin1(Prodotti))
         && ok;
    return ok;
}

} // namespace provaaggiornamento
