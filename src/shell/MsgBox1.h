#pragma once
// The tool's own message box: a modal form with the text, up to three buttons whose captions
// come from [TASTI], and an icon. VisualizzoMessaggio shows it and returns the answer.
#include "platform/forms/Forms.h"

#include <functional>
#include <optional>
#include <vector>

namespace shell {

// Answers of VisualizzoMessaggio.
namespace Risposta {
constexpr int OK = 1;
constexpr int Annulla = 2;
constexpr int Interrompi = 3;
constexpr int Riprova = 4;
constexpr int Ignora = 5;
constexpr int Si = 6;
constexpr int No = 7;
constexpr int Chiuso = 99;   // the box closed without a button
} // namespace Risposta

// Button codes callers pass (low 4 bits the button set, 32 question icon, 64 information).
namespace Tasti {
constexpr int OK = 0;
constexpr int OKAnnulla = 1;
constexpr int InterrompiRiprovaIgnora = 2;
constexpr int SiNoAnnulla = 3;
constexpr int SiNo = 4;
constexpr int RiprovaAnnulla = 5;
constexpr int IconaDomanda = 32;
constexpr int IconaInformazione = 64;
} // namespace Tasti

// One button of a set: its [TASTI] key and the answer it gives.
struct TastoMessaggio
{
    const char *chiave;
    int risposta;
};

// The buttons of the set in the low 4 bits of the code (an unknown set gives OK alone).
std::vector<TastoMessaggio> TastiDelCodice(int codice);

// The box's title by what it is: [MsgBox1] "TITOLO.DOMANDA" for a box that asks (the question
// icon, or several buttons without the information icon), "TITOLO.INFORMAZIONE" otherwise;
// the given title when the language file lacks the text.
QString TitoloDelCodice(int codice, const QString &titolo);

// A box placed at the centre of the window it answers for, or of the screen when there is none.
void CentroSopra(QWidget &box, const QWidget *sopra);
// Esc alone on a modal box: the box closed without an answer (Risposta::Chiuso); true when the
// key was that.
bool ChiudoConEsc(platform::Form &box, QKeyEvent *event);

class MsgBox1 : public platform::Form
{
public:
    explicit MsgBox1(QWidget *parent = nullptr);

    // Lays out text, title, buttons and icon; the default index picks the button with the
    // focus (0-based in the set; out of range means the first).
    void Preparo(const QString &testo, int codice, const QString &titolo, int predefinito);
    // Shows it modally; the answer of the button pressed, 99 when closed otherwise.
    int Mostro();

    platform::Label Icona;
    platform::Label Messaggio;
    platform::ControlArray<platform::CommandButton> Tasto{QStringLiteral("Tasto")};
    // In the buttons' place while the window under the box is held disabled: why the box
    // cannot be answered yet (ImpostoMotivoAttesa).
    platform::Label Attesa;

    ~MsgBox1() override;
    // The buttons, or the reason they cannot be pressed, as the box's state says.
    void MostroAttesa();

protected:
    // Esc closes the box as its close box does: no button was chosen.
    void takeKey(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::vector<int> risposte_;
};

// Shows the message box; the answer is also left in RispostaMessaggio.
int VisualizzoMessaggio(const QString &testo, int codice, const QString &titolo, int predefinito = 0);

// Runs passo once no message box is open, at once when none is: a box never opens over another
// one (a notice that arrives while a question is open waits for its answer).
void DopoMessaggi(std::function<void()> passo);

// Why the open boxes cannot be answered while the window under them is held disabled: told
// in their buttons' place ([MsgBox1] "ATTESA.COLLEGAMENTO") until the window is enabled again.
enum class MotivoAttesa {
    Collegamento,   // the link to the ECU being rebuilt
};
// The reason set, or (nullopt) none: the buttons are back once the window is enabled.
void ImpostoMotivoAttesa(std::optional<MotivoAttesa> motivo);

} // namespace shell
