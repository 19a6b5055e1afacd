#include "screens/acquisitions/Memorf.h"

#include "charts/Registrazione.h"
#include "charts/StatoGrafici.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace screens {

namespace {

// The path as the settings hold it: relative to the program folder, with the tool's "\"
// separators. Written whole it reads back whole: brand, model and identifier are short, where
// a long program folder in front would be cut by the settings reader.
QString PercorsoStrumento(const QString &file)
{
    const QString relativo = QDir(acquisitions::RadiceDati()).relativeFilePath(file);
    return QString::fromLatin1(acquisitions::CartellaDati) + u'\\' + QString(relativo).replace(u'/', u'\\');
}

} // namespace

Memorf::Memorf(QWidget *parent) : VideataScheda(QStringLiteral("Memorf"), parent)
{
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    setAutoFillBackground(true);
    setBackColor(sfondo);
    Scheda.setBackColor(sfondo);
    shell::stato().VideataAttiva = shell::CodiceVideata::Memorf;
    ElencoEsi.Click = [this] {
        if (ScelgoScheda())
            RicordoBox();
    };
    Memorizza.Click = [this] { Memorizzo(); };
    if (CaricoComune(-300))
        RicostruiscoElenco();
    RicordoBox();
    // The sheet is typed from its brand on, whether the list holds sheets or not: keys typed
    // into the list would pick a sheet by its first letters instead.
    setFirstControl(&Inf_Scheda(acquisitions::MARCA));
}

void Memorf::CambioTesto(int i)
{
    if (FiltroAttivo && (i == acquisitions::MARCA || i == acquisitions::MODELLO))
        RicostruiscoElenco();
}

void Memorf::RicostruiscoElenco()
{
    const QString marca = acquisitions::MaiuscoloAscii(BoxTrim(acquisitions::MARCA));
    const QString modello = acquisitions::MaiuscoloAscii(BoxTrim(acquisitions::MODELLO));
    RiempioElenco(marca, modello, [&](const acquisitions::SchedaArchivio &s) {
        return acquisitions::MaiuscoloAscii(s.testi[acquisitions::MARCA].trimmed()).startsWith(marca)
               && acquisitions::MaiuscoloAscii(s.testi[acquisitions::MODELLO].trimmed()).startsWith(modello);
    });
}

void Memorf::Memorizzo()
{
    if (RifiutoSolaLettura() || !ChiaveCompleta())
        return;
    // The key names the recording's folders and file: a character it refuses stores nothing.
    if (!ChiaveAmmessa())
        return;
    acquisitions::EsitoArchivio esito;
    const std::optional<acquisitions::SchedaArchivio> trovata = acquisitions::CercoScheda(BoxTrim(acquisitions::MARCA), BoxTrim(acquisitions::MODELLO), BoxTrim(acquisitions::FILE), &esito);
    if (!esito.ok) {
        NonMemorizzata(TestoErrore(esito.motivo));
        return;
    }
    if (trovata && !ConfermoSostituzione())
        return;
    // The recording's path is checked before anything is stored: a sheet whose key cannot
    // name its folders and file is not stored for a recording.
    const std::optional<acquisitions::PercorsoDati> percorso =
        acquisitions::RisolvoPercorso(BoxTrim(acquisitions::MARCA), BoxTrim(acquisitions::MODELLO), acquisitions::MaiuscoloAscii(BoxTrim(acquisitions::FILE)));
    if (!percorso) {
        NonMemorizzata(TestoNomeNonValido());
        return;
    }
    // The folder first: a sheet whose recording has nowhere to go is not stored.
    if (const int e = acquisitions::CreoCartellaDati(*percorso)) {
        NonMemorizzata(TestoErroreFile(e, percorso->cartella, true, Testo(QStringLiteral("ERRORE"))));
        return;
    }
    acquisitions::SchedaArchivio scheda = SchedaDaiBox(trovata ? trovata->riga : -1);
    esito = acquisitions::ScrivoScheda(scheda);
    if (!esito.ok) {
        NonMemorizzata(TestoErrore(esito.motivo));
        return;
    }
    // A recording already there is kept aside: the replaced sheet's until the new recording
    // has written its first sample line (it comes back if that never happens), one that no
    // sheet names for good.
    QString daParte;
    if (QFileInfo::exists(percorso->file)) {
        if (const int e = acquisitions::SpostoDaParte(percorso->file, &daParte)) {
            AnnulloScheda(trovata, scheda);
            NonMemorizzata(TestoErroreFile(e, percorso->file, false, Testo(QStringLiteral("ERRORE"))));
            return;
        }
    }
    const QString impostazioni = shell::PercorsoProgramma(QString::fromLatin1(shell::NomeFileImpostazioni));
    QString motivo;
    if (!shell::ScrivoProfilo(impostazioni, QStringLiteral("MEMORIZZAZIONE"), QStringLiteral("FileMemor"),
                              PercorsoStrumento(percorso->file), &motivo)) {
        if (!daParte.isEmpty() && !QFile::rename(daParte, percorso->file))
            qWarning("acquisitions: the recording stays aside as %s", qPrintable(daParte));
        AnnulloScheda(trovata, scheda);
        // The settings file and the disk's reason.
        NonMemorizzata(TestoErrore(shell::PercorsoMostrato(impostazioni) + QStringLiteral(": ") + motivo));
        return;
    }
    charts::AggiornoFileRegistrazione();
    // The replaced sheet's recording waits for the new one, and comes back with its sheet;
    // one no sheet named stays aside.
    if (trovata && !daParte.isEmpty())
        charts::TengoDaParte(percorso->file, daParte, [vecchia = *trovata] {
            const acquisitions::EsitoArchivio e = acquisitions::RipristinoScheda(shell::stato().PercorsoApp, vecchia);
            if (!e.ok)
                qWarning("acquisitions: the replaced sheet cannot be put back: %s", qPrintable(e.motivo));
        });
    Esco();
}

void Memorf::NonMemorizzata(const QString &testo)
{
    // The recording file of the sheet shown before is not this car's: none is chosen, and
    // the installer is told which file the next recording no longer goes to.
    const QString dimenticato = charts::statoGrafici().FileRegistrazione.trimmed();
    charts::DimenticoFileRegistrazione();
    if (dimenticato.isEmpty()) {
        MostroAvviso(testo);
        return;
    }
    MostroAvviso(testo + u'\n'
                 + shell::CompongoTesto(QStringLiteral("Memorf"), QStringLiteral("REGISTRAZIONEDIMENTICATA"),
                                        {shell::PercorsoMostrato(dimenticato)}));
}

void Memorf::RicordoBox()
{
    for (int i = 0; i < NumeroBox; ++i)
        boxRicordati_[std::size_t(i)] = BoxTrim(i);
}

bool Memorf::LascioScheda()
{
    bool digitata = false;
    for (int i = 0; i < NumeroBox; ++i)
        digitata = digitata || BoxTrim(i) != boxRicordati_[std::size_t(i)];
    if (!digitata)
        return true;
    platform::beep();
    const int risposta = shell::VisualizzoMessaggio(
        Testo(QStringLiteral("NONMEMORIZZATA")), shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
        shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 1);
    return risposta == shell::Risposta::Si;
}

void Memorf::Esco()
{
    ChiudoArchivio();
    shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;
    if (QWidget *grafici = shell::VideataInFronte())
        grafici->setEnabled(true);
    shell::ScaricoVideata(this);
}

} // namespace screens
