/*
 * Starts a mode's charts afresh and reads numbers from the fixed-width fields of history records.
 * The reset deals with the file first and keeps the outcome in StoricoNonAzzerato, which
 * RicaricoStorico checks before reading. It then clears the live records, ranges and ring, and
 * places the window last, because in channel mode that step uses the scale just restored.
 */
#include "charts/Storico.h"

#include "charts/Finestra.h"

#include "ecu/Stato.h"

namespace charts {

namespace {

// The mode's file gone or empty; false when neither could be done.
bool TolgoFileStorico(int modo)
{
    const QString percorso = shell::PercorsoProgramma(QString::fromLatin1(ecu::NomeFileStoricoDi(modo)));
    // When the check finds no normal file, anything still present at the path counts as a failure.
    if (!shell::EsisteFile(percorso, shell::AttributoNormale))
        return !QFile::exists(percorso);
    if (QFile::remove(percorso))
        return true;
    QFile file(percorso);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

} // namespace

void AzzeroStorico(int modo, bool contatori)
{
    ecu::StatoLive &l = ecu::statoLive();
    l.StoricoNonAzzerato.at(std::size_t(modo)) = !TolgoFileStorico(modo);

    l.InizioFinestra = 0;
    auto &dati = ecu::stato().DatiTempoReale;
    dati[0].Campione = 0;
    // With -1 PassoGrafici joins the next sample to nothing and draws it as a single point.
    dati[1].Campione = -1;
    if (contatori) {
        l.NumeroCampione = 0;
        l.TempoCampione = 0;
    }
    for (ecu::CampioneLive &campione : dati)
        campione.Dato.fill(ecu::TestoVuoto());
    l.IndiceStorico = -1;

    if (modo == ecu::StoricoProva) {
        for (ecu::CanaleProva &c : l.CanaliProva) {
            c.MinimoVisualizzato = c.Minimo;
            c.MassimoVisualizzato = c.Massimo;
            c.MinimoPrecedente = c.MassimoPrecedente = c.MinimoDati = c.MassimoDati = 0;
        }
    } else {
        for (ecu::CanaleCatalogo &c : l.CatalogoCanali) {
            c.MinimoScala = c.Minimo;
            c.MassimoScala = c.Massimo;
            c.MinimoDisegnato = c.MassimoDisegnato = c.MinimoDati = c.MassimoDati = 0;
        }
    }

    // Sample number 0 also ends PassoGrafici's walk back through the ring.
    l.IndiceCampioniRecenti = -1;
    for (ecu::CampioneLive &campione : l.CampioniRecenti)
        campione.Campione = 0;

    // The window that holds the sample taken last, on the mode's sample axis.
    if (!contatori && l.NumeroCampione > 0) {
        const bool prova = modo == ecu::StoricoProva;
        const ecu::CanaleCatalogo &asse = l.CatalogoCanali[ecu::Canale::CAMPIONI];
        const double minimo = prova ? l.AsseCampioniProva.Minimo : asse.MinimoScala;
        const double massimo = prova ? l.AsseCampioniProva.Massimo : asse.MassimoScala;
        const int tacche = prova ? l.AsseCampioniProva.Tacche : asse.Tacche;
        const double posizione = ecu::PosizioneCampione(l.TempoCampione);
        // The window is at 0 here: on an axis up to 100, position 60 leaves it there, 250 calls
        // for a move.
        if (posizione >= massimo)
            CalcoloScorrimento(posizione, minimo, massimo, tacche, l.InizioFinestra);
    }
}

std::optional<double> NumeroStorico(const char *campo)
{
    const QString testo = QString::fromLatin1(campo, ecu::LunghezzaCampoStorico);
    // Tested first because the conversion gives 0 for other text, and "--------" would be drawn as
    // a zero.
    if (!ecu::TestoNumerico(testo))
        return std::nullopt;
    return shell::ConvertoTestoInNumero(testo.trimmed());
}

} // namespace charts
