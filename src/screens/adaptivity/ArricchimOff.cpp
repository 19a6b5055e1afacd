/*
 * Shows and edits the adaptivity maps of a file set with no ECU involved. Choosing a file runs
 * Leggo, which fills the shared state from disk; VisualizzoDati then draws axes, cells, colours
 * and enable boxes from that state. The grids are therefore only a view: the maps live in
 * statoArricchim(), the two enable flags in ecu::parametri(), and the mark of an unsaved change in
 * shell::stato().ModificheVideata. Cambiamenti reads that mark only while a valid set is open, so
 * each path that loads or drops a set has to put both right.
 */
#include "screens/adaptivity/ArricchimOff.h"

#include "ecu/Parametri.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "platform/forms/NumberFormat.h"
#include "screens/Disposizione.h"
#include "screens/adaptivity/ArricchimComune.h"
#include "screens/adaptivity/Arricchimento.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <cmath>

namespace screens {

namespace {

using M = MappaArricchim;

const QString Sezione = QStringLiteral("ArricchimOff");
constexpr int MargineOff = 120;       // twips
constexpr int AltezzaPercorso = 300;
// The live band and the advanced panel as online, empty offline; the captions by the
// offline section's own numbering.
constexpr TelaioArricchim::Banda BandaOffline{{1, 5, 4}, {3, 7, 5}, {2, 6, 6}, {5, 9, 8},
                                              {4, 8, 7}, {8, 16, 15}, {0, 4, 0}, {9, 17, 16}};

// The edition decides whether the file button shows, and whether the petrol tab and the AbilMB box
// can open at all.
bool KPW()
{
    return shell::edizione().EdizioneKPW;
}

// An axis value as the axis grids show it: "#0", nothing for a breakpoint without value.
QString TestoAsse(double valore)
{
    // Only a negative value counts as missing: 0 is a real breakpoint and is shown as "0".
    return valore < 0.0 ? QString() : platform::formatNumber(valore, u"#0");
}

} // namespace

ArricchimOff::ArricchimOff(QWidget *parent) : VideataOffline(Sezione, parent), TelaioArricchim(*this, Sezione)
{
    NomeFileSelezionato.setObjectName(QStringLiteral("NomeFileSelezionato"));
    CreoBanda(BandaOffline, {{14, 9}, {13, 10}, {10, 11}, {11, 12}, {17, 19}, {15, 17}, {16, 18}, {12, 13}}, {7},
              {1, 2, 3, 14});
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    // This size stays only when there is no screen area to fit the form into. Resize has no
    // handler yet at this point, which is why the constructor calls Disposizione itself at its
    // end.
    resize(900, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    Apertura();

    // The click handlers are attached after Apertura, so nothing set on the boxes while the screen
    // is being built can run them as a user's change.
    AbilTab.Click = [this] { ClickAbilTab(*this); };
    AbilMB.Click = [this] { ClickAbilMB(*this); };
    // Esc leaves as ESCI does, the map tabs held off meanwhile; when the editor stays they
    // come back as they were.
    KeyDown = [this](int &tasto, int shift) {
        if (tasto != platform::key::Escape || shift != 0)
            return;
        // The key is consumed before ESCI is looked at, so Esc does nothing at all while that
        // button is off. Esc with a modifier has already gone through untouched.
        tasto = 0;
        if (!Esci.Enabled())
            return;
        // The tabs go back to the value read here and not simply to on, so tabs that were already
        // off stay off when the user cancels the leaving.
        const bool schede = TabMappe.isEnabled();
        TabMappe.setEnabled(false);
        if (!EsciClick())
            TabMappe.setEnabled(schede);
    };
    Resize = [this] { Disposizione(); };
    Disposizione();
}

void ArricchimOff::ImpostoTesti()
{
    setCaption(shell::LeggoTesto(Sezione, QStringLiteral("CAPTION")));
    ImpostoTestiTelaio();
}

void ArricchimOff::Apertura()
{
    AperturaTelaio();
    // No set open until FILE picks one.
    files::fileOffline().clear();
    TastoFile.setVisible(KPW());
    TastoFile.setEnabled(true);
}

void ArricchimOff::Disposizione()
{
    // A control's refusal (a size below zero while minimised) ends this pass; the next resize
    // tries again.
    try {
        const int w = ScaleWidth(), h = ScaleHeight();
        // In a form narrower than the two margins the width would go below zero, so it stops at 0.
        NomeFileSelezionato.Move(MargineOff, MargineOff, std::max(0, w - 2 * MargineOff), AltezzaPercorso);
        DisponoTastiFile(w, h);
        TastoFile.setVisible(KPW());
        // The rows stack downwards, each from the one above: with the path at 120 and 300 high,
        // banda is 540 and alto, three rows of 480 below, is 1980.
        const int banda = NomeFileSelezionato.Top() + NomeFileSelezionato.Height() + MargineOff;
        const int alto = banda + 3 * 480;
        // The tabs are placed before the panel and the undo button, because both take their left
        // or right edge from TabMappe.
        DisponoSchede(w, alto + AnnullaUltima.Height() + MargineOff);
        Avanzate.Move(TabMappe.Left(), alto);
        Avanzate.setEnabled(true);
        Avanzate.setVisible(true);
        AnnullaUltima.Move(TabMappe.Left() + TabMappe.Width() - AnnullaUltima.Width(), alto);
        DisponoCaselle();
        DisponoBanda(banda, TabMappe.Left() + TabMappe.Width(), TabMappe.Left() + TabMappe.Width());
        ProceduraScheda();
    } catch (const std::exception &) {
    }
}

// ---- the display ---------------------------------------------------------------------------

void ArricchimOff::VisualizzoDati()
{
    const StatoArricchim &s = statoArricchim();
    const ecu::Parametri &p = ecu::parametri();
    for (int i = 0; i < LatoMappa; ++i) {
        const auto k = std::size_t(i);
        const QString giri = TestoAsse(s.AsseGiriArricchim[k]);
        for (platform::Grid *g : {&VettGiriC, &VettGiriP, &VettGiriS})
            g->setTextMatrix(i, 0, giri);
        VettMAPC.setTextMatrix(0, i, TestoAsse(s.AsseMAPArricchim[k]));
        const QString farfalla = TestoAsse(s.AsseTPSArricchim[k]);
        // Despite its name VettMapP shows the TPS breakpoints, as VettMAPS does; only VettMAPC
        // takes the MAP ones.
        VettMapP.setTextMatrix(0, i, farfalla);
        VettMAPS.setTextMatrix(0, i, farfalla);
    }
    for (int r = 0; r < LatoMappa; ++r)
        for (int c = 0; c < LatoMappa; ++c) {
            const auto ri = std::size_t(r), ci = std::size_t(c);
            MostroCella(*this, M::Benzina, r, c, s.MappaBenzinaSalvata[ri][ci]);
            MostroCella(*this, M::Arricchimento, r, c, s.MappaArricchimentoOffSalvata[ri][ci]);
            // The state of a cell is shown as a number in its own grid and as the background of
            // the same cell in the other two. A state without a colour gives -1, and the cell goes
            // back to the plain grid colour, which also removes what an earlier set painted there.
            const int stato = s.MappaStatoOff[ri][ci];
            MostroCella(*this, M::Stato, r, c, Cella{double(stato), stato});
            const qint32 colore = shell::PrendoColoreStato(stato);
            for (M m : {M::Benzina, M::Arricchimento})
                ColoroCella(m, r, c, colore == -1 ? ColoreGriglia : std::uint32_t(colore));
        }
    // Only bit 4 of the rounded sensor word chooses the text: 16 or 48 gives 1, 15 gives 0.
    const int sensori = int(std::lround(p.AbilSensori.Valore));
    ImpostoTooltipStatoMappa(LeggoTestoStatoMappa((sensori >> 4) & 1, p.SondaLambda[0].ConfigSonda.Valore, NomeVideata()));

    const bool tabella = ValeUno(p.AbilArricchimento[0]);
    const bool autoadattativita = ValeUno(p.AbilArricchimento[1]);
    ImpostoCasellaInSilenzio(CasellaArricchim::AbilTab, tabella, true);
    // AbilMB shows its own flag whatever AbilTab holds, but it is opened further down only when
    // AbilTab is on in the KPW edition.
    ImpostoCasellaInSilenzio(CasellaArricchim::AbilMB, autoadattativita, false);
    if (KPW())
        AbilitoScheda(SchedaBenzina, autoadattativita);
    AbilitoScheda(SchedaArricchimento, tabella);
    if (tabella && KPW())
        AbilitoCasella(CasellaArricchim::AbilMB, true);
    AbilitoGriglia(M::Stato, true);
    AbilitoGriglia(M::Arricchimento, tabella);
    AbilitoGriglia(M::Benzina, autoadattativita);
    const bool benzina = KPW() && SchedaAbilitata(SchedaBenzina);
    // The first usable tab wins, in the order petrol, enrichment, state. In the KPW edition both
    // flags at 1 open petrol, only the table flag at 1 opens enrichment, and with both at 0 the
    // state tab is left, whose grid is enabled in every case.
    ImpostoSchedaCorrente(benzina ? SchedaBenzina : SchedaAbilitata(SchedaArricchimento) ? SchedaArricchimento : SchedaStato);
}

// ---- the file cycle ------------------------------------------------------------------------

QString ArricchimOff::EstensioneApri() const
{
    return shell::edizione().EstMappe;
}

QString ArricchimOff::EstensioneSalva() const
{
    return shell::edizione().EstMappe;
}

bool ArricchimOff::Cambiamenti() const
{
    // Without a valid set there is nothing to save, whatever the change flag says.
    return SetValido() && ControlloCambiamentiOffline(shell::stato().ModificheVideata);
}

QString ArricchimOff::TestoRifiuto() const
{
    return shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.0"));
}

void ArricchimOff::Svuoto()
{
    // Only the display is emptied here; the maps in statoArricchim() are not touched. The state
    // grid keeps its colours because VisualizzoDati never paints it.
    for (platform::Grid *g : {&VettGiriC, &VettGiriP, &VettGiriS})
        for (int i = 0; i < LatoMappa; ++i)
            g->setTextMatrix(i, 0, QString());
    for (platform::Grid *g : {&VettMAPC, &VettMapP, &VettMAPS})
        for (int i = 0; i < LatoMappa; ++i)
            g->setTextMatrix(0, i, QString());
    for (M m : {M::Benzina, M::Arricchimento, M::Stato})
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c) {
                ImpostoTestoCella(m, r, c, QString());
                if (m != M::Stato)
                    ColoroCella(m, r, c, ColoreGriglia);
            }
    MostroPercorso(QString());
}

void ArricchimOff::Leggo(const QString &percorso)
{
    // The parameter file is looked for under the map file's own path with the extension swapped,
    // so the two must sit side by side under one name.
    PrendoGiriTPS(files::CambioEstensione(percorso, shell::edizione().EstParametri));
    ImpostoSetValido(PrendoDatiFileOffline(percorso, true));
    // A set just opened holds no change of its own.
    shell::stato().ModificheVideata = false;
    if (SetValido()) {
        VisualizzoDati();
        MostroPercorso(percorso);
        // The warning comes after the drawing, so the cells it names are already on screen behind
        // it.
        if (const std::vector<CellaFuoriLimiti> celle = CelleFuoriLimiti(percorso); !celle.empty())
            Segnalo(AvvisoCelleFuoriLimiti(percorso, celle));
    } else {
        // What the grids held belongs to no set any more.
        Svuoto();
        files::fileOffline().clear();
        Segnalo(TestoRifiuto() + u'\n' + MotivoNonLetto(percorso));
    }
    AbilitoTastiFile();
    AbilitoSchede(SetValido());
    // Only the off case is handled: for a valid set VisualizzoDati has already decided which boxes
    // open, and turning them on here would override its rule for AbilMB.
    if (!SetValido()) {
        AbilTab.setEnabled(false);
        AbilMB.setEnabled(false);
    }
}

void ArricchimOff::NessunSet()
{
    ImpostoSetValido(false);
    // Dropped together with the set, so a change made to the old one cannot raise the save
    // question for the next.
    shell::stato().ModificheVideata = false;
    AbilitoSchede(false);
    AbilitoTastiFile();
    AbilTab.setEnabled(false);
    AbilMB.setEnabled(false);
}

bool ArricchimOff::Scrivo(const files::FileTaratura &set)
{
    return SalvoTaratureOffline(*this, set.Mappe());
}

std::function<void()> ArricchimOff::ConservoCopie()
{
    // The captures are full copies taken now, not references, so later edits do not reach them.
    // Running the returned function puts back maps, enable flags and change mark together; it does
    // not redraw the grids.
    return [copie = statoArricchim(), flag = ecu::parametri().AbilArricchimento,
            modifiche = shell::stato().ModificheVideata] {
        statoArricchim() = copie;
        ecu::parametri().AbilArricchimento = flag;
        shell::stato().ModificheVideata = modifiche;
    };
}

void ArricchimOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.1"))));
}

// ---- predefined maps -----------------------------------------------------------------------

bool ArricchimOff::CaricoMappePredefinite(const QString &percorso)
{
    // On a refusal the method leaves before drawing, so the grids and the change mark stay as they
    // were.
    if (!PrendoDatiFileOffline(percorso, false)) {
        Segnalo(shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.0")));
        return false;
    }
    VisualizzoDati();
    statoArricchim().MappePredefiniteCaricate = true;
    // Unlike a set opened by Leggo, loaded default maps count as a change even when they equal
    // what the set held. SetValido is not altered, so without an open set there is still nothing
    // to save.
    shell::stato().ModificheVideata = true;
    return true;
}

void RegistroArricchimOff()
{
    // Only a factory is registered; the screen itself is built when the shell calls it.
    shell::RegistroVideata(Sezione, [](QWidget *parent) { return std::make_unique<ArricchimOff>(parent); });
}

} // namespace screens
