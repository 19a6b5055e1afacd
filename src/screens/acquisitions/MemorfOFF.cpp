#include "screens/acquisitions/MemorfOFF.h"

#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"

#include <QFileInfo>

namespace screens {

namespace {

constexpr platform::Colour VerdeChiaro = platform::Rgb(192, 255, 192);

} // namespace

MemorfOFF::MemorfOFF(QWidget *parent) : VideataScheda(QStringLiteral("MemorfOFF"), parent)
{
    // The form keeps its own light green.
    setAutoFillBackground(true);
    setBackColor(VerdeChiaro);
    ElencoEsi.GotFocus = [this] { SchedaScelta = {}; };
    ElencoEsi.Click = [this] { ClickElenco(); };
    Memorizza.Click = [this] { Memorizzo(); };
    if (CaricoComune(0))
        ListaAcqDati();
}

void MemorfOFF::ListaAcqDati()
{
    RiempioElenco(QString(), QString(), [](const acquisitions::SchedaArchivio &) { return true; });
}

void MemorfOFF::ClickElenco()
{
    if (ElencoInRiempimento())
        return;
    if (ElencoEsi.ListIndex() < 0) {
        SchedaScelta = {};
        return;
    }
    if (ScelgoScheda())
        SchedaScelta = {acquisitions::Riempio(Inf_Scheda(acquisitions::MARCA).Text(), 50), acquisitions::Riempio(Inf_Scheda(acquisitions::MODELLO).Text(), 50),
                        acquisitions::Riempio(Inf_Scheda(acquisitions::FILE).Text(), 10)};
}

void MemorfOFF::Memorizzo()
{
    if (RifiutoSolaLettura() || !ChiaveCompleta())
        return;
    const Chiave scelta = SchedaScelta;
    if (scelta.marca.trimmed().isEmpty() || scelta.modello.trimmed().isEmpty() || scelta.file.trimmed().isEmpty()) {
        platform::beep();
        ElencoEsi.setFocus();
        return;
    }
    const auto uguale = [](const QString &a, const QString &b) {
        return acquisitions::MaiuscoloAscii(a.trimmed()) == acquisitions::MaiuscoloAscii(b.trimmed());
    };
    const bool cambiata = !uguale(BoxTrim(acquisitions::MARCA), scelta.marca) || !uguale(BoxTrim(acquisitions::MODELLO), scelta.modello)
                          || !uguale(BoxTrim(acquisitions::FILE), scelta.file);
    // A new key names a sheet and its recording's folders and file: a character it refuses
    // stores nothing. The key of the sheet chosen, kept, stays as the archive holds it.
    if (cambiata && !ChiaveAmmessa())
        return;
    acquisitions::EsitoArchivio esito;
    const std::optional<acquisitions::SchedaArchivio> trovata = acquisitions::CercoScheda(BoxTrim(acquisitions::MARCA), BoxTrim(acquisitions::MODELLO), BoxTrim(acquisitions::FILE), &esito);
    if (!esito.ok) {
        MostroErrore(esito.motivo);
        return;
    }
    if (cambiata && trovata && !ConfermoSostituzione())
        return;
    // Both recordings' paths are checked before anything is stored.
    std::optional<acquisitions::PercorsoDati> sorgente;
    std::optional<acquisitions::PercorsoDati> destinazione;
    if (cambiata) {
        sorgente = acquisitions::RisolvoPercorso(scelta.marca, scelta.modello, scelta.file);
        destinazione = acquisitions::RisolvoPercorso(BoxTrim(acquisitions::MARCA), BoxTrim(acquisitions::MODELLO), BoxTrim(acquisitions::FILE));
        if (!sorgente || !destinazione) {
            MostroNomeNonValido();
            return;
        }
    }
    acquisitions::SchedaArchivio scheda = SchedaDaiBox(trovata ? trovata->riga : -1);
    esito = acquisitions::ScrivoScheda(scheda);
    if (!esito.ok) {
        MostroErrore(esito.motivo);
        return;
    }
    if (cambiata) {
        if (!CopioRegistrazione(*sorgente, *destinazione, trovata.has_value())) {
            // The sheet is not stored without its recording: the row goes back as it was.
            AnnulloScheda(trovata, scheda);
            return;
        }
        ListaAcqDati();
    }
    shell::VisualizzoMessaggio(shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_73")),
                               shell::Tasti::OK | shell::Tasti::IconaInformazione,
                               shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
}

bool MemorfOFF::CopioRegistrazione(const acquisitions::PercorsoDati &sorgente, const acquisitions::PercorsoDati &destinazione, bool sostituita)
{
    if (const int e = acquisitions::CreoCartellaDati(destinazione)) {
        MostroErroreFile(e, destinazione.cartella, true);
        return false;
    }
    const bool esisteSorgente = QFileInfo(sorgente.file).isFile();
    int e = 0;
    if (QFileInfo::exists(destinazione.file)) {
        // A file no sheet named is kept aside; the replaced sheet's file is replaced by the
        // copy's rename, or kept aside too when there is nothing to copy: no recording goes
        // without another in its place.
        if (!sostituita || !esisteSorgente)
            e = acquisitions::SpostoDaParte(destinazione.file);
    }
    if (!e && esisteSorgente)
        e = acquisitions::CopioFileDati(sorgente.file, destinazione.file);
    if (e) {
        MostroErroreFile(e, destinazione.file);
        return false;
    }
    return true;
}

void MemorfOFF::Esco()
{
    ChiudoArchivio();
    shell::ChiudoVideata(*this, false);
}


} // namespace screens
