#include "screens/transients/EditoriAnelloAperto.h"

#include "ecu/Parametri.h"
#include "ecu/live/TestiLive.h"
#include "ecu/transients/SetTransitori.h"
#include "screens/AvvisoLimiti.h"
#include "screens/FiltroCaselle.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/Conversioni.h"

#include <QScopedValueRollback>

namespace screens {

namespace {

ecu::Parametri &P()
{
    return ecu::parametri();
}

bool Entro(const ecu::ParametroEsteso &r, const QString &testo)
{
    const double v = shell::ConvertoTestoInNumero(testo);
    return TestoNumerico(testo) && v >= ecu::Minore(r) && v <= ecu::Maggiore(r);
}

EditoreCella::Regole RegoleOL(int &riga, int &colonna)
{
    EditoreCella::Regole regole;
    regole.meno = SegnoMeno::Mai;
    regole.Elemento = [](int c) -> ecu::ParametroEsteso & { return P().ParametriOL.at(std::size_t(c)); };
    regole.riga = &riga;
    regole.colonna = &colonna;
    return regole;
}

} // namespace

EditoriAnelloAperto::EditoriAnelloAperto(TelaioTranRil &t, QWidget &riposo, Servizi servizi)
    : t_(t), servizi_(std::move(servizi)), editore_(t.ParamOL, t.ParametroOL, riposo, [this] {
          EditoreCella::Regole regole = RegoleOL(rigaOL_, colonnaOL_);
          // Each entry moves its points of the curve; the close decides on sending.
          regole.Applicato = [this] { CurvaOL(t_, P()); };
          regole.Chiuso = [this](bool cambiato) {
              if (cambiato)
                  MandoSeControllato();
          };
          regole.Ignoro = [this] { return servizi_.Ripristino && servizi_.Ripristino(); };
          return regole;
      }())
{
    t_.AbilStrOL.Click = [this] {
        // Set by the display routine while disabled: nothing then.
        if (!t_.AbilStrOL.Enabled())
            return;
        P().AbilStrategiaOL.Valore = t_.AbilStrOL.Value() ? 1 : 0;
        MandoSeControllato();
    };
    platform::TextBox &delta = t_.DatoOL(0);
    delta.GotFocus = [&delta] { delta.setText(delta.Text().trimmed()); };
    delta.KeyPress = [&delta](int &tasto) { FiltroCasellaNumerica(delta, tasto, SegnoMeno::Mai, false); };
    delta.LostFocus = [this] { DeltaLasciato(); };
}

void EditoriAnelloAperto::MandoSeControllato()
{
    if (ControlloDatiOL() && servizi_.MandoParametriOL)
        servizi_.MandoParametriOL();
}

void EditoriAnelloAperto::DeltaLasciato()
{
    platform::TextBox &box = t_.DatoOL(0);
    ecu::ParametroEsteso &r = P().DeltaOL;
    // A focus taken by the screen's disabling is no leaving; a box left empty shows the
    // record's value again and changes nothing. Sending nothing then is deliberate: an empty
    // box holds no value to send, and reading it as 0 would write a delta nobody typed.
    if (!box.isEnabled())
        return;
    box.setBackColor(platform::colour::White);
    const bool vuota = box.Text().trimmed().isEmpty();
    const double v = vuota ? r.Valore : shell::ConvertoTestoInNumero(box.Text());
    box.setText(AllineatoA(ecu::FormattoNumero(v, r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato),
                           box.MaxLength()));
    if (vuota)
        return;
    r.Valore = shell::ConvertoTestoInNumero(box.Text());
    if (r.Valore != r.ValoreFile)
        MandoSeControllato();
}

bool EditoriAnelloAperto::ControlloDatiOL()
{
    // The focus the check moves may close the cell editor and ask for the check again: that
    // inner check sends nothing and shows nothing.
    if (controllo_)
        return false;
    const QScopedValueRollback<bool> inCorso(controllo_, true);
    const auto &p = P();
    constexpr int Cartella = TelaioTranRil::SchedaAnelloAperto;
    auto formattato = [](const ecu::ParametroEsteso &r, double v) {
        return ecu::FormattoNumero(v, r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato);
    };
    const QString percento = QStringLiteral(" ") + t_.MisTr(5).Caption().trimmed();
    for (int c = 0; c < TelaioTranRil::Colonne; ++c) {
        const ecu::ParametroEsteso &r = p.ParametriOL[std::size_t(c)];
        if (Entro(r, t_.ParamOL.TextMatrix(1, c)))
            continue;
        platform::beep();
        t_.Cartelle.setTab(Cartella);
        t_.DicoRifiuto(TestoFuoriLimitiCampo(
            t_.CampoInCartella(Cartella, t_.CampoInColonna(t_.LabOL(0).Caption(), t_.ParamOL, c)),
            t_.ParamOL.TextMatrix(1, c), formattato(r, ecu::Minore(r)), formattato(r, ecu::Maggiore(r)) + percento));
        t_.ParamOL.setRow(1);
        t_.ParamOL.setCol(c);
        // The focus opens the cell's editor; a grid holding it already opens it at once.
        if (t_.ParamOL.hasFocus())
            editore_.Apro();
        else
            t_.ParamOL.setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!Entro(p.DeltaOL, t_.DatoOL(0).Text())) {
        platform::beep();
        t_.Cartelle.setTab(Cartella);
        const ecu::ParametroEsteso &r = p.DeltaOL;
        t_.DicoRifiuto(TestoFuoriLimitiCampo(t_.CampoInCartella(Cartella, t_.LabOL(2).Caption()), t_.DatoOL(0).Text(),
                                             formattato(r, ecu::Minore(r)), formattato(r, ecu::Maggiore(r)) + percento));
        t_.DatoOL(0).setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

} // namespace screens
