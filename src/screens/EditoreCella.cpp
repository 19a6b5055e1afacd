#include "screens/EditoreCella.h"

#include "ecu/live/TestiLive.h"
#include "screens/AvvisoLimiti.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <tuple>

namespace screens {

namespace {

// Esc typed into the open box, seen before the key preview of its screen, which would leave
// the screen with it: installed on the application after the screen's own, it comes first.
class FiltroEsc final : public QObject
{
public:
    FiltroEsc(QWidget &editor, std::function<bool()> annullo) : editor_(editor), annullo_(std::move(annullo))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto != &editor_ || evento->type() != QEvent::KeyPress)
            return false;
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        if (tasto->key() != Qt::Key_Escape || tasto->modifiers() != Qt::NoModifier)
            return false;
        return annullo_();
    }

private:
    QWidget &editor_;
    std::function<bool()> annullo_;
};

// The double click that opened the box: the grid's first press opened it over the cell, so the
// second press and its double click land on the box. The press puts the cursor where the mouse
// is, and the double click would select a word of the text only: the first key typed would
// then add to the cell's text instead of replacing it. A double click that comes within a
// double click's time of the opening, before any key, selects the whole text again. A second
// single click still puts the cursor where it is made.
class FiltroClicApertura final : public QObject
{
public:
    FiltroClicApertura(platform::TextBox &editor, std::function<bool()> intatto)
        : editor_(editor), intatto_(std::move(intatto))
    {
        editor_.installEventFilter(this);
    }

    void Aperto() { apertura_.start(); }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto != &editor_)
            return false;
        if (evento->type() == QEvent::MouseButtonDblClick) {
            preso_ = apertura_.isValid() && apertura_.elapsed() <= 2 * QApplication::doubleClickInterval() && intatto_();
            if (preso_)
                editor_.selectAllText();
            return preso_;
        }
        if (preso_ && (evento->type() == QEvent::MouseMove || evento->type() == QEvent::MouseButtonRelease)) {
            // The rest of the double click would drag a selection of its own.
            if (evento->type() == QEvent::MouseButtonRelease)
                preso_ = false;
            return true;
        }
        return false;
    }

private:
    platform::TextBox &editor_;
    std::function<bool()> intatto_;
    QElapsedTimer apertura_;
    bool preso_ = false;
};

// The decimals a display format writes ("#0.00": 2).
int DecimaliFormato(const QString &formato)
{
    const qsizetype punto = formato.indexOf(u'.');
    return punto < 0 ? 0 : int(formato.size() - punto - 1);
}

// The decimals a typed number holds, trailing zeros left out ("5.30": 1).
int DecimaliTesto(const QString &testo)
{
    const QString t = testo.trimmed();
    qsizetype separatore = -1;
    for (qsizetype i = 0; i < t.size() && separatore < 0; ++i)
        if (t[i] == u'.' || t[i] == u',' || t[i] == shell::stato().SeparatoreDecimale)
            separatore = i;
    if (separatore < 0)
        return 0;
    qsizetype fine = t.size();
    while (fine > separatore + 1 && t[fine - 1] == u'0')
        --fine;
    return int(fine - separatore - 1);
}

constexpr int LunghezzaEditor = 6;

QString Formattato(const ecu::ParametroEsteso &r, double v)
{
    return ecu::FormattoNumero(v, r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato);
}

} // namespace

EditoreCella::EditoreCella(platform::Grid &griglia, platform::TextBox &editor, QWidget &riposo, Regole regole)
    : griglia_(griglia), editor_(editor), riposo_(riposo), regole_(std::move(regole)),
      riga_(regole_.riga ? regole_.riga : &shell::stato().RigaGriglia),
      colonna_(regole_.colonna ? regole_.colonna : &shell::stato().ColonnaGriglia)
{
    editor_.setMaxLength(LunghezzaEditor);
    editor_.setBackColor(platform::colour::Blue);
    editor_.setForeColor(platform::colour::White);
    editor_.setEnterMovesFocus(false);
    editor_.setEnabled(false);
    editor_.setVisible(false);
    griglia_.GotFocus = [this] {
        if (!ritorno_)
            Apro();
    };
    griglia_.Click = [this] {
        if (!Aperto() && griglia_.hasFocus())
            Apro();
    };
    // The grid holding the keys after an Esc: a character typed there opens the box on the
    // current cell and goes into it as its first key, replacing the text the cell showed.
    griglia_.KeyPress = [this](int &tasto) {
        if (Aperto() || tasto <= 32)
            return;
        const QChar carattere(tasto);
        Apro();
        if (!Aperto())
            return;
        tasto = 0;
        QKeyEvent premuto(QEvent::KeyPress, 0, Qt::NoModifier, QString(carattere));
        QCoreApplication::sendEvent(&editor_, &premuto);
        QKeyEvent lasciato(QEvent::KeyRelease, 0, Qt::NoModifier, QString(carattere));
        QCoreApplication::sendEvent(&editor_, &lasciato);
    };
    // The text selected whenever the box takes the focus: the first key replaces it.
    editor_.GotFocus = [this] {
        editor_.setText(editor_.Text().trimmed());
        editor_.selectAllText();
    };
    editor_.KeyPress = [this](int &tasto) { Tasto(tasto); };
    QObject::connect(&editor_, &QLineEdit::textEdited, &editor_, [this] { digitato_ = true; });
    editor_.LostFocus = [this] {
        if (!aperto_ || applicando_ || (regole_.Sospeso && regole_.Sospeso()))
            return;
        if (regole_.ModificoUscendo)
            Concludo(true);
        else
            Chiudo();
    };
    esc_ = std::make_unique<FiltroEsc>(editor_, [this] { return Annullo(); });
    clic_ = std::make_unique<FiltroClicApertura>(editor_, [this] { return aperto_ && !digitato_ && !scartato_; });
}

EditoreCella::~EditoreCella() = default;

void EditoreCella::Apro()
{
    if (!griglia_.Enabled() || !griglia_.isEnabled() || (regole_.Ignoro && regole_.Ignoro()))
        return;
    Riga() = griglia_.Row();
    Colonna() = griglia_.Col();
    editor_.Move(griglia_.Left() + griglia_.CellLeft(), griglia_.Top() + griglia_.CellTop(), griglia_.CellWidth(),
                 griglia_.CellHeight());
    editor_.setText(griglia_.Text());
    editor_.selectAllText();
    digitato_ = false;
    scartato_ = false;
    menoScartato_ = false;
    applicato_ = false;
    testoAperto_ = griglia_.Text().trimmed();
    if (regole_.Elemento) {
        const ecu::ParametroEsteso &r = regole_.Elemento(Colonna());
        editor_.setToolTip(Formattato(r, r.Minimo) + QStringLiteral("...") + Formattato(r, r.Massimo));
    }
    aperto_ = true;
    editor_.setEnabled(true);
    editor_.setVisible(true);
    editor_.raise();
    editor_.setFocus(Qt::OtherFocusReason);
    static_cast<FiltroClicApertura &>(*clic_).Aperto();
}

void EditoreCella::Tasto(int &tasto)
{
    // Space empties the box from code: an entry all the same, which starts afresh (the keys
    // left out before it are gone with the text they were typed into).
    if (tasto == 32) {
        digitato_ = true;
        scartato_ = false;
        menoScartato_ = false;
    }
    if (tasto == 13) {
        tasto = 0;
        if (!regole_.Sospeso || !regole_.Sospeso())
            Concludo();
        return;
    }
    const int battuto = tasto;
    FiltroCasellaNumerica(editor_, tasto, regole_.meno, regole_.decimali);
    // A character the box does not take, or one past its length, leaves the text other than
    // what was typed: the entry is refused rather than taken without it.
    const bool carattere = battuto > 32;
    const bool pieno = editor_.Text().size() - editor_.selectedText().size() >= editor_.maxLength();
    if (carattere && (tasto == 0 || pieno)) {
        scartato_ = true;
        menoScartato_ |= battuto == '-' && regole_.meno == SegnoMeno::Mai;
    }
}

bool EditoreCella::Annullo()
{
    if (!aperto_)
        return false;
    // While the entry waits for an answer the box stays as it is; Esc does nothing else.
    if (regole_.Sospeso && regole_.Sospeso())
        return true;
    digitato_ = false;
    scartato_ = false;
    menoScartato_ = false;
    editor_.setText(testoAperto_);
    Chiudo();
    // The keys go back to the grid, on the cell left, without opening the box again: what is
    // typed next opens it (KeyPress of the grid).
    if (griglia_.isEnabled() && griglia_.isVisible()) {
        ritorno_ = true;
        griglia_.setFocus(Qt::OtherFocusReason);
        ritorno_ = false;
    }
    return true;
}

void EditoreCella::Concludo(bool uscendo)
{
    applicando_ = true;
    const bool accettato = Applico();
    if (!accettato && !uscendo && aperto_) {
        // Refused: the box stays open on the value typed, selected to be typed over.
        applicando_ = false;
        if (editor_.isEnabled()) {
            editor_.setFocus(Qt::OtherFocusReason);
            editor_.selectAllText();
        }
        return;
    }
    // The focus leaves the box for the screen, which closes it: given back to the grid,
    // it would open the editor again.
    if (editor_.hasFocus())
        riposo_.setFocus(Qt::OtherFocusReason);
    applicando_ = false;
    Chiudo();
}

bool EditoreCella::Digitato() const
{
    return digitato_ || editor_.Text().trimmed() != testoAperto_;
}

void EditoreCella::Scrivo(const QString &testo)
{
    editor_.setText(testo);
    digitato_ = true;
}

void EditoreCella::Nascondo()
{
    if (editor_.hasFocus())
        riposo_.setFocus(Qt::OtherFocusReason);
    editor_.setEnabled(false);
    editor_.setVisible(false);
}

bool EditoreCella::Applico()
{
    // Enter on the text the cell showed writes nothing: a value the installer did not type
    // (one held beyond the limits, or shown rounded) goes back as it was.
    if ((!Digitato() && !scartato_) || Riga() == -1 || Colonna() == -1)
        return true;
    if (Rifiutato())
        return false;
    if (regole_.Modifico) {
        applicato_ = true;
        regole_.Modifico();
        return true;
    }
    if (!TestoNumerico(editor_.Text()))
        return true;
    applicato_ = true;
    const ecu::ParametroEsteso &r = regole_.Elemento(Colonna());
    editor_.setText(Formattato(r, shell::ConvertoTestoInNumero(editor_.Text())));
    const double valore = shell::ConvertoTestoInNumero(editor_.Text());
    const int primaRiga = std::min(Riga(), griglia_.RowSel());
    const int ultimaRiga = std::max(Riga(), griglia_.RowSel());
    const auto [prima, ultima] = Colonne();
    for (int riga = primaRiga; riga <= ultimaRiga; ++riga) {
        for (int colonna = prima; colonna <= ultima; ++colonna) {
            regole_.Elemento(colonna).Valore = valore;
            griglia_.setTextMatrix(riga, colonna, editor_.Text());
        }
    }
    if (regole_.Applicato)
        regole_.Applicato();
    return true;
}

void EditoreCella::Chiudo()
{
    if (!aperto_)
        return;
    aperto_ = false;
    Nascondo();
    // Only an entry applied while the box was open counts: closing on a refused entry, or on
    // the text the cell showed, sends nothing.
    bool cambiato = false;
    if (applicato_ && Colonna() != -1 && regole_.Elemento) {
        const auto [prima, ultima] = Colonne();
        for (int colonna = prima; colonna <= ultima; ++colonna) {
            const ecu::ParametroEsteso &r = regole_.Elemento(colonna);
            cambiato |= r.Valore != r.ValoreFile;
        }
    }
    griglia_.setRowSel(griglia_.Row());
    griglia_.setColSel(griglia_.Col());
    Riga() = -1;
    Colonna() = -1;
    if (regole_.Chiuso)
        regole_.Chiuso(cambiato);
}

std::optional<EditoreCella::LimitiCella> EditoreCella::Limiti(int colonna) const
{
    if (regole_.Limiti)
        return regole_.Limiti(colonna);
    if (!regole_.Elemento)
        return std::nullopt;
    // Some elements hold their limits the other way round.
    const ecu::ParametroEsteso &r = regole_.Elemento(colonna);
    return LimitiCella{std::min(r.Minimo, r.Massimo), std::max(r.Minimo, r.Massimo), r.Formato};
}

bool EditoreCella::Rifiutato()
{
    RegolaValore regola{Limiti(Colonna()), regole_.meno, scartato_, menoScartato_};
    const std::optional<RifiutoValore> rifiuto = VerificoValore(editor_.Text(), regola);
    if (!rifiuto)
        return false;
    // Told once: the text stays selected, and the keys typed over it make a new entry.
    scartato_ = false;
    menoScartato_ = false;
    DicoRifiutoCella(*rifiuto);
    return true;
}

std::pair<int, int> EditoreCella::Colonne() const
{
    const int colonna = Colonna();
    return {std::min(colonna, griglia_.ColSel()), std::max(colonna, griglia_.ColSel())};
}

std::optional<RifiutoValore> VerificoValore(const QString &testo, const RegolaValore &regola)
{
    const QString t = testo.trimmed();
    const auto &l = regola.limiti;
    const bool numero = TestoNumerico(t);
    auto rifiuto = [&](MotivoRifiuto motivo) { return RifiutoValore{motivo, t, l}; };
    // The minus sign left out of the text is told where it was typed: "-5", not the 5 the box
    // holds, which the field may well take.
    if (regola.menoScartato && !t.contains(u'-'))
        return RifiutoValore{MotivoRifiuto::SenzaMeno, u'-' + t, l};
    if (regola.menoScartato || (regola.meno == SegnoMeno::Mai && t.contains(u'-')))
        return rifiuto(MotivoRifiuto::SenzaMeno);
    const QString formato = l && !l->formato.isEmpty() ? l->formato : QStringLiteral("#0");
    if (regola.scartato || (l && numero && DecimaliTesto(t) > DecimaliFormato(formato)))
        return rifiuto(MotivoRifiuto::Forma);
    if (!numero)
        return regola.vuotoRifiutato ? std::optional(rifiuto(MotivoRifiuto::Vuoto)) : std::nullopt;
    if (l) {
        const double v = shell::ConvertoTestoInNumero(t);
        if (v < l->minimo || v > l->massimo)
            return rifiuto(MotivoRifiuto::FuoriLimiti);
    }
    return std::nullopt;
}

namespace {

std::pair<QString, QString> Estremi(const EditoreCella::LimitiCella &l)
{
    const QString formato = l.formato.isEmpty() ? QStringLiteral("#0") : l.formato;
    return {ecu::FormattoNumero(l.minimo, formato), ecu::FormattoNumero(l.massimo, formato)};
}

} // namespace

void DicoRifiutoCella(const RifiutoValore &rifiuto)
{
    if (!rifiuto.limiti) {
        AvvisoFormaCella(rifiuto.testo, std::nullopt);
        return;
    }
    const auto [minimo, massimo] = Estremi(*rifiuto.limiti);
    switch (rifiuto.motivo) {
    case MotivoRifiuto::SenzaMeno: AvvisoSenzaMenoCella(rifiuto.testo, minimo, massimo); return;
    case MotivoRifiuto::Forma:
        AvvisoFormaCella(rifiuto.testo,
                         FormaCella{DecimaliFormato(rifiuto.limiti->formato.isEmpty() ? QStringLiteral("#0") : rifiuto.limiti->formato),
                                    minimo, massimo});
        return;
    case MotivoRifiuto::Vuoto:
    case MotivoRifiuto::FuoriLimiti: AvvisoFuoriLimitiCella(rifiuto.testo, minimo, massimo); return;
    }
}

QString TestoRifiutoCampo(const QString &campo, const RifiutoValore &rifiuto, const QString &unita)
{
    QString minimo, massimo;
    if (rifiuto.limiti)
        std::tie(minimo, massimo) = Estremi(*rifiuto.limiti);
    if (!unita.isEmpty())
        massimo += u' ' + unita.trimmed();
    switch (rifiuto.motivo) {
    case MotivoRifiuto::SenzaMeno: return TestoSenzaMenoCampo(campo, rifiuto.testo, minimo, massimo);
    case MotivoRifiuto::Forma: {
        const int decimali = rifiuto.limiti ? DecimaliFormato(rifiuto.limiti->formato) : 0;
        return TestoFormaCampo(campo, rifiuto.testo, decimali, minimo, massimo);
    }
    case MotivoRifiuto::Vuoto:
    case MotivoRifiuto::FuoriLimiti: break;
    }
    return TestoFuoriLimitiCampo(campo, rifiuto.testo, minimo, massimo);
}

} // namespace screens
