/*
 * Edits the two calibration points, Minimo and Spento, of one pressure sensor in a set file, with
 * the differences between sensors taken from a description table. Leggo reads the file into the
 * shared working set ecu::parametri() and fills the boxes through the Mostro methods; a box that
 * loses focus writes its number back to that set. Before a save, PrendoCasellaAttiva has to take
 * the box still being edited and ControlloDati has to pass; Scrivo then derives the coefficients
 * and writes the set. A refusal leaves its reason in motivo_, which ControlloFallito shows and
 * empties.
 */
#include "screens/sensors/PressioneOff.h"

#include "files/FileTaratura.h"
#include "platform/forms/NumberFormat.h"
#include "platform/forms/Pointer.h"
#include "screens/AvvisoLimiti.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <utility>

namespace screens {

using platform::Label;
using platform::TextBox;

namespace {

constexpr platform::Colour VerdeChiaro = platform::Rgb(192, 255, 192);
constexpr double MassimoElettrico = 1024;
constexpr double MassimoParola = 32767;   // a point travels as a signed 16-bit word

// Geometry of the frames (twips).
constexpr int TopBox = 1300;

} // namespace

// The controls are loaded first because the later steps need them: ImpostoCaselle hangs handlers
// on the boxes, ImpostoTesti walks the loaded indexes and Disposizione moves what exists.
PressioneOff::PressioneOff(const DescrizionePressioneOff &descrizione, QWidget *parent)
    : VideataOffline(QString::fromLatin1(descrizione.nome), parent),
      Lab(QString::fromLatin1(descrizione.nomeLab)),
      LabTar(QString::fromLatin1(descrizione.nomeLabTar)),
      DatiTar(QString::fromLatin1(descrizione.nomeDatiTar)),
      descrizione_(descrizione)
{
    CreoControlli();
    ImpostoCaselle();
    ImpostoTesti();
    const QColor sfondo = shell::ColoreQt(descrizione.coloreEdizione ? shell::edizione().ColoreSfondo : VerdeChiaro);
    for (QWidget *w : std::initializer_list<QWidget *>{this, &BoxMinimo, &BoxSpento})
        ColoroSfondo(*w, sfondo);
    Resize = [this] { Disposizione(); };
    resize(900, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    files::fileOffline().clear();
    // No set is read yet, so nothing can be typed until Leggo enables the two frames.
    BoxMinimo.setEnabled(false);
    BoxSpento.setEnabled(false);
    Disposizione();
}

QString PressioneOff::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(QString::fromLatin1(descrizione_.nome), chiave);
}

void PressioneOff::CreoControlli()
{
    LabOP.Load(0, this);
    // The colon of the file name has its index in the description, and Disposizione finds it by
    // the same field; index 4 is the colon of the engine-speed row.
    DuePunti.Load(descrizione_.duePuntiFile, this).setCaption(QStringLiteral(": "));
    PreparoNomeFile();
    LabTar.Load(0, this);
    DuePunti.Load(4, this).setCaption(QStringLiteral(": "));
    DatiTar.Load(0, this).setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Index scheme for a point p: Lab 2p is the electrical label and 2p + 1 the physical one,
    // while Mis p holds the physical unit and p + 2 the electrical one. Other methods compute the
    // same indexes, so a change here must be made there too.
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        platform::Frame &box = Box(punto);
        box.setParent(this);
        box.setWidth(LarghezzaBoxPressione);
        box.setHeight(AltezzaBoxPressione);
        const int yEl = 420, yFis = 900;
        Lab.Load(2 * punto, &box).Move(200, yEl + 30, 2600, AltezzaRiga - 30);
        Lab.Load(2 * punto + 1, &box).Move(200, yFis + 30, 2600, AltezzaRiga - 30);
        for (auto [caselle, y] : {std::pair{&DatoEl, yEl}, std::pair{&DatoFis, yFis}}) {
            TextBox &t = caselle->Load(punto, &box);
            t.setMaxLength(10);
            t.setAlignment(Qt::AlignRight);
            t.Move(2900, y, 1300, AltezzaRiga);
        }
        Mis.Load(punto + 2, &box).Move(4300, yEl + 30, 700, AltezzaRiga - 30);
        Mis(punto + 2).setCaption(QStringLiteral("U.C."));
        Acquisisci.Load(punto, &box).Move(5300, yEl - 40, 2000, 400);
        Acquisisci(punto).setEnabled(descrizione_.acquisisciAbilitati);
        Mis.Load(punto, &box).Move(4300, yFis + 30, 700, AltezzaRiga - 30);
        Legenda.Load(punto, &box).Move(5300, yFis + 30, 3100, AltezzaRiga - 30);
        Label &segnalazione = punto == Punto::Minimo ? Segnalazione_Minimo : Segnalazione_Spento;
        segnalazione.setParent(&box);
        segnalazione.Move(200, 1380, LarghezzaBoxPressione - 400, 450);
    }
    Segnalazione.setParent(this);
    Segnalazione.setWordWrap(true);
    Segnalazione.setAlignment(Qt::AlignCenter);
}

void PressioneOff::ImpostoCaselle()
{
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        // The handlers keep the address of the record for as long as the screen lives, so the
        // working set must be overwritten in place and not replaced by another object.
        for (auto [t, r] : {std::pair{&DatoEl(punto), &Elettrico(punto)}, std::pair{&DatoFis(punto), &Fisico(punto)}}) {
            t->GotFocus = [t] { t->setText(t->Text().trimmed()); };
            t->KeyPress = [t](int &tasto) { FiltroCasellaNumerica(*t, tasto, SegnoMeno::Mai, false); };
            t->LostFocus = [this, t, r] { PrendoCasella(*t, *r); };
        }
    }
}

void PressioneOff::ImpostoTesti()
{
    setCaption(Testo(QStringLiteral("CAPTION")));
    LabOP(0).setCaption(Testo(QStringLiteral("LABOP.0")));
    const QString lab = QString::fromLatin1(descrizione_.chiaveLab);
    // The key is the prefix plus the control's index, so with the prefix "LABMAP." label 0 reads
    // "LABMAP.0"; the prefix has to bring its own dot.
    for (int i : Lab.indexes())
        Lab(i).setCaption(Testo(lab + QString::number(i)));
    LabTar(0).setCaption(Testo(QString::fromLatin1(descrizione_.chiaveLabTar) + QStringLiteral("0")));
    for (int i : Acquisisci.indexes())
        Acquisisci(i).setCaption(Testo(QStringLiteral("ACQUISISCI.") + QString::number(i)));
    BoxMinimo.setCaption(Testo(QStringLiteral("BOXMINIMO.CAPTION")));
    BoxSpento.setCaption(Testo(ChiaveBoxSpento(Sensore())));
    const UnitaFisica unita = UnitaFisicaDi(Sensore());
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        // ControlloDati reads the unit back from this caption for its refusals, so the message
        // names the unit the user sees beside the box.
        Mis(punto).setCaption(unita.unita);
        Legenda(punto).setCaption(unita.legenda);
    }
}

void PressioneOff::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoNomeFile(LabOP(0), DuePunti(descrizione_.duePuntiFile), w, {.etichetta = 900, .duePunti = 200});

    // The engine-speed row, starting at a third of the width its three labels leave over.
    const int lLab = 2800, lDue = 150, lDati = 1600, yGiri = 750;
    // The row is 4550 twips wide: in a window of 13550 the 9000 left over put the label at 3000,
    // the colon at 5800 and the value at 5950. In a narrower window than the row, the 0 keeps it
    // at the left edge.
    const int xGiri = std::max(0, (w - (lLab + lDue + lDati)) / 3);
    LabTar(0).Move(xGiri, yGiri, lLab, 360);
    DuePunti(4).Move(xGiri + lLab, yGiri, lDue, 360);
    DatiTar(0).Move(xGiri + lLab + lDue, yGiri, lDati, 360);

    const int xBox = std::max(0, (w - LarghezzaBoxPressione) / 2);
    BoxMinimo.Move(xBox, TopBox);
    BoxSpento.Move(xBox, TopBox + AltezzaBoxPressione + 200);
    DisponoTastiFile(w, h);
    const int altezza = 500;
    // Placed from the top of Esci, once the file buttons are laid out: the message starts 600
    // twips above it and is 500 high, which leaves a gap of 100.
    Segnalazione.Move(int(0.05 * w), Esci.Top() - int(1.2 * altezza), int(0.9 * w), altezza);
}

// ---- the boxes -----------------------------------------------------------------------------

ecu::ParametroCentralina &PressioneOff::Elettrico(int punto) const
{
    // The set description holds pointers to members, so the same code reaches the fields of either
    // sensor. The result refers to the working set itself: assigning to its Valore changes what a
    // save writes.
    const ecu::SetTaratura &set = ecu::SetDi(Sensore());
    return ecu::parametri().*(punto == Punto::Minimo ? set.ElMinimo : set.ElSpento);
}

ecu::ParametroCentralina &PressioneOff::Fisico(int punto) const
{
    const ecu::SetTaratura &set = ecu::SetDi(Sensore());
    return ecu::parametri().*(punto == Punto::Minimo ? set.FisMinimo : set.FisSpento);
}

void PressioneOff::PrendoCasella(TextBox &casella, ecu::ParametroCentralina &record)
{
    // The number is rounded to a whole one in the box and then read back from there, so the box
    // and Valore cannot differ: 12.6 shows as 13 and is stored as 13.
    casella.setText(platform::formatNumber(shell::ConvertoTestoInNumero(casella.Text()), u"#0"));
    record.Valore = shell::ConvertoTestoInNumero(casella.Text());
}

void PressioneOff::PrendoCasellaAttiva()
{
    // LostFocus has not yet run for a box that still has the focus, so its text would be missing
    // from the working set if a command came from a key or a control that takes no focus.
    for (int punto : {Punto::Minimo, Punto::Spento}) {
        if (DatoEl(punto).hasFocus())
            PrendoCasella(DatoEl(punto), Elettrico(punto));
        if (DatoFis(punto).hasFocus())
            PrendoCasella(DatoFis(punto), Fisico(punto));
    }
}

// Returns false in every case, so that a check can refuse and leave in one statement; the focus
// goes to the box to correct.
bool PressioneOff::Rifiuto(TextBox &casella, const QString &motivo)
{
    platform::beep();
    casella.setFocus();
    motivo_ = motivo;
    return false;
}

QString PressioneOff::FuoriLimiti(const TextBox &casella, double massimo, const QString &unita) const
{
    // The box's caption with the frame that tells the two points apart.
    const bool minimo = &casella == &DatoEl(Punto::Minimo) || &casella == &DatoFis(Punto::Minimo);
    // The box is recognised by its address, so it must be one of the four point boxes: another one
    // would be named as the physical value of Spento.
    const bool elettrico = &casella == &DatoEl(Punto::Minimo) || &casella == &DatoEl(Punto::Spento);
    const int punto = minimo ? Punto::Minimo : Punto::Spento;
    const platform::Frame &box = minimo ? BoxMinimo : BoxSpento;
    const QString nome = Lab(2 * punto + (elettrico ? 0 : 1)).Caption().trimmed() + QStringLiteral(" (")
                         + box.Caption().remove(u'&').trimmed() + u')';
    return TestoFuoriLimitiCampo(nome, casella.Text(), QStringLiteral("0"),
                                 QString::number(massimo) + (unita.isEmpty() ? QString() : u' ' + unita));
}

// The checks go from the single text to the pair of points, each relying on those before: first
// that every text is a number, then the ranges, then the coefficients. The last group is given
// only the sensor, not the boxes, so it judges the working set, which must already hold what was
// typed.
bool PressioneOff::ControlloDati()
{
    // Drops the reason of an earlier refusal, which would otherwise be shown with a later one that
    // has none.
    motivo_.clear();
    // Boxes are tested in this order, so with several faults of one kind the first in the list
    // gets the focus.
    const std::array<TextBox *, 4> ordine{&DatoEl(Punto::Minimo), &DatoFis(Punto::Minimo), &DatoEl(Punto::Spento),
                                          &DatoFis(Punto::Spento)};
    const bool limiteElettrico = descrizione_.limiteElettrico;
    // Gives the upper limit quoted for a text that is no number: 1024 for an electrical box when
    // the description limits it, 32767 for the others.
    auto massimo = [&](const TextBox *t) {
        const bool elettrico = t == &DatoEl(Punto::Minimo) || t == &DatoEl(Punto::Spento);
        return elettrico && limiteElettrico ? MassimoElettrico : MassimoParola;
    };
    auto unita = [this](const TextBox *t) {
        if (t == &DatoFis(Punto::Minimo))
            return Mis(Punto::Minimo).Caption().trimmed();
        if (t == &DatoFis(Punto::Spento))
            return Mis(Punto::Spento).Caption().trimmed();
        return QStringLiteral("U.C.");
    };
    for (TextBox *t : ordine) {
        if (!TestoNumerico(t->Text()))
            return Rifiuto(*t, FuoriLimiti(*t, massimo(t), unita(t)));
    }
    auto numero = [](const TextBox *t) { return shell::ConvertoTestoInNumero(t->Text()); };
    if (limiteElettrico) {
        for (int punto : {Punto::Minimo, Punto::Spento}) {
            const double v = numero(&DatoEl(punto));
            // Both ends are allowed: 0 and 1024 pass, 1025 is refused.
            if (v < 0 || v > MassimoElettrico)
                return Rifiuto(DatoEl(punto), FuoriLimiti(DatoEl(punto), MassimoElettrico, unita(&DatoEl(punto))));
        }
    }
    // Every point travels in a word: a value that does not fit would be cut in the file.
    for (TextBox *t : ordine) {
        // 32767 passes and 32768 does not. With the electrical limit on, only the physical values
        // can still fail here, the others being at most 1024 by now.
        if (numero(t) > MassimoParola)
            return Rifiuto(*t, FuoriLimiti(*t, MassimoParola, unita(t)));
    }
    // Points that give coefficients no word holds are refused before anything is written.
    if (PuntiAbilitati(Sensore())) {
        // Two equal electrical values, say 200 at both points, give a line without a slope, so the
        // focus goes to the electrical box of Spento; for another defect it goes to the physical
        // one.
        if (const auto verdetto = ControlloDuePunti(Sensore()))
            return Rifiuto(verdetto->difetto == DifettoPunti::ElettriciUguali ? DatoEl(Punto::Spento) : DatoFis(Punto::Spento),
                           TestoPuntiSenzaGuadagno(*verdetto, UnitaFisicaDi(Sensore()).unita));
        const ecu::SetTaratura &set = ecu::SetDi(Sensore());
        // The coefficients are tried in a copy, so a refusal leaves those of the working set as
        // they were read.
        ecu::Parametri prova = ecu::parametri();
        const Coefficienti c = CoefficientiCalcolati(Sensore());
        (prova.*set.OffsetC).Valore = c.OffsetC;
        (prova.*set.Ampl).Valore = c.Ampl;
        (prova.*set.OffsetF).Valore = c.OffsetF;
        // No single box is at fault here, so the reason stays empty and ControlloFallito shows its
        // general text alone.
        if (!ecu::TaraturaInParola(set, prova))
            return Rifiuto(DatoEl(Punto::Minimo), {});
    }
    return true;
}

// ---- the file cycle ----------------------------------------------------------------------

void PressioneOff::ControlloFallito()
{
    // The refusal with the value that stops it, when a box's value does.
    const QString motivo = std::exchange(motivo_, {});
    Segnalo(motivo.isEmpty() ? Testo(QStringLiteral("SEGNALAZIONE.1"))
                             : Testo(QStringLiteral("SEGNALAZIONE.1")) + QStringLiteral("\n\n") + motivo);
}

bool PressioneOff::Cambiamenti() const
{
    // A set that is not valid counts as unchanged, and the comparison is not even run for it.
    return SetValido() && ControlloCambiamenti(Sensore());
}

QString PressioneOff::TestoRifiuto() const
{
    // A set refused at its open: the file's fault follows, not the boxes' rules.
    return Testo(QStringLiteral("NONAPERTO"));
}

void PressioneOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    BoxMinimo.setEnabled(true);
    BoxSpento.setEnabled(true);
    // Emptied so that the comparison below sees only a name reported by this read through
    // MostroNomeFile, not one left by the file before.
    nomeLetto_.clear();
    ImpostoSetValido(PrendoDatiFile(Sensore(), this, set.Parametri()));
    // The label names the set's own parameter member, not the working copy read for it.
    if (nomeLetto_ == set.Parametri())
        NomeFileSelezionato.setCaption(set.MembroParametri());
    if (SetValido()) {
        // Only a valid set reaches the boxes; after a failed read they keep the texts they had.
        VisualizzoTaratura(Sensore(), *this);
        if (descrizione_.nomeImmagine)
            NomeFileSelezionato.setCaption(percorso);
    } else {
        // The file and why it could not be read.
        motivo_ = MotivoNonLetto(percorso, set);
        // Uses the same message path as a refused save: the reason just set follows the general
        // text and is then emptied.
        ControlloFallito();
    }
    AbilitoTastiFile();
    // Offline every point can be typed, whatever the sensor bits say.
    BoxMinimo.setEnabled(true);
    BoxSpento.setEnabled(true);
    Esci.setEnabled(true);
}

void PressioneOff::NessunSet()
{
    // With the set marked as not valid, Cambiamenti answers false, so values left in the working
    // set do not count as edits.
    ImpostoSetValido(false);
    BoxMinimo.setEnabled(false);
    BoxSpento.setEnabled(false);
    AbilitoTastiFile();
    Esci.setEnabled(true);
}

bool PressioneOff::Scrivo(const files::FileTaratura &set)
{
    // The coefficients follow the points only where the ECU uses them; else they stay as read.
    if (PuntiAbilitati(Sensore()))
        CalcoloCoefficienti(Sensore());
    // Must follow the calculation above, so that the file gets coefficients matching its points;
    // ControlloDati has tried the same ones on a copy.
    return SalvoTarature(Sensore(), set.Parametri(), false);
}

void PressioneOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(Testo(QStringLiteral("SEGNALAZIONE.2"))));
}

// ---- VistaTaratura -----------------------------------------------------------------------

void PressioneOff::MostroElettrico(int punto, const QString &testo)
{
    DatoEl(punto).setText(testo);
}

void PressioneOff::MostroFisico(int punto, const QString &testo)
{
    DatoFis(punto).setText(testo);
}

void PressioneOff::AbilitoPunto(int punto, bool abilitato)
{
    // Disabling the frame also disables the boxes and the button inside it.
    Box(punto).setEnabled(abilitato);
}

void PressioneOff::MostroNomeFile(const QString &percorso)
{
    // Kept besides the caption so that Leggo can tell whether the name shown is that of the
    // working copy and put the set's own member in its place.
    nomeLetto_ = percorso;
    NomeFileSelezionato.setCaption(percorso);
}

} // namespace screens
