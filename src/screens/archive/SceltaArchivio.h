#pragma once
// The archive chooser shared by the screens that file a calibration set or pick one: the
// archive tree, the brand, model, ECU and set name boxes, the list of what the chosen ECU
// folder holds, and PercorsoBase, the root and fuel folder of the node last clicked.
//
// A click on a root or fuel node empties the boxes (or, where the screen asks for it, keeps
// them); a brand, model or ECU node fills them level by level, an ECU node also lists its folder and proposes the name last used there.
// Where the screen asks for it, a set name the installer typed or chose stays through it.
// The entry chosen in the list is the set's name, and a name typed otherwise takes the
// highlight away: the set opened or filed is always the one the list shows highlighted.
// The boxes refuse "," "." "\" and "/" as typed, Enter moves on as Tab does, and leaving a
// box empties what lies below it. The set's folder is the program folder + PercorsoBase +
// brand + model + ECU; the names are checked when the folder is asked for.
#include "shell/RigaMessaggio.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace platform {
class Label;
class ListBox;
class TextBox;
class TreeView;
} // namespace platform

namespace screens {

class SceltaArchivio
{
public:
    struct Controlli
    {
        platform::TreeView &albero;
        platform::TextBox &marca, &modello, &centralina, &nome;
        platform::ListBox &lista;
    };
    // What differs from screen to screen.
    struct Opzioni
    {
        // The screen's share of its message line for the hint, and the hint it shows on
        // entering a box or the list while no fuel folder is chosen (none without the share);
        // entering one once a fuel folder is chosen takes the hint away, and only the hint
        // (what the screen shows under the hint's kind, however worded).
        std::optional<shell::ParteRiga> segnalazione;
        QString suggerimento;
        // The tree taking the focus empties the hint line.
        bool svuotoConAlbero = false;
        // A root clicked alone is PercorsoBase; false: it stays "" until a fuel folder is.
        bool radiceComeBase = true;
        // The entries of an ECU folder (its full path), listed from its node (daNodo) or on
        // leaving the ECU box.
        std::function<QStringList(const QString &cartella, bool daNodo)> elenco;
        // The folder (relative to the program folder) and the name proposed at its node.
        std::function<QString()> ultimaCartella;
        std::function<QString()> ultimoNome;
        // A chosen entry as the set's name.
        std::function<QString(const QString &voce)> nomeDaVoce;
        // The installer changed the choice: a node clicked, an entry chosen, a name typed.
        std::function<void()> cambiata;
        // A set name the installer typed or chose stays when a node is clicked or a box left;
        // false: it is emptied with the boxes below the node.
        bool tengoNomeDigitato = false;
        // A root or fuel node clicked keeps the brand, model, ECU and set names in their
        // boxes (only a brand, model or ECU node fills them) and lists what the ECU folder
        // they name holds under the fuel folder now chosen; false: it empties them.
        bool tengoNomiConCarburante = false;
    };

    SceltaArchivio(Controlli controlli, Opzioni opzioni);

    // The Tab order: tree, brand, model, ECU, name, list, then the control given.
    void OrdineTab(QWidget &seguente);

    // The node's click (also Enter in the tree on its selected node).
    void ClickNodo(const QString &chiave);
    const QString &PercorsoBase() const { return percorsoBase_; }
    // PercorsoBase and the four boxes empty, the list cleared.
    void Azzero();

    enum class Esito { Scelta, Incompleta, NomeNonValido, FuoriArchivio };
    struct Scelta
    {
        Esito esito = Esito::Incompleta;
        QString cartella;                   // PercorsoBase\brand\model\ECU, trimmed (also
                                            // for FuoriArchivio)
        QString nome;                       // the set's name, trimmed
        platform::TextBox *campo = nullptr; // the box of a bad name
    };
    // The chosen folder and name, checked: every box filled, each name plain, the folder
    // inside its root.
    Scelta Verifico() const;
    // Why a choice that Verifico refused cannot be used, naming the box by its label ([sezione]
    // "LABSF.0" to "LABSF.3") with the name typed in it (chiaveNome, NomeNonValido), or with
    // the folder it gives (chiaveFuori, FuoriArchivio): %1 the label, %2 the name or folder.
    QString TestoRifiuto(const Scelta &scelta, const QString &sezione, const char *chiaveNome, const char *chiaveFuori) const;

private:
    void Suggerimento();
    void Cambiata() const;
    QString NomeDaVoce(const QString &voce) const;
    void LascioCentralina();
    // The list filled from the ECU folder the three typed names give under PercorsoBase, when
    // it is a folder of the archive; left empty otherwise.
    void ElencoCartellaDigitata();
    void SvuotoDa(int livello);
    // The name in its box is the installer's (typed, or an entry chosen), kept as it is.
    bool NomeTenuto() const { return o_.tengoNomeDigitato && nomeDigitato_; }

    Controlli c_;
    Opzioni o_;
    QString percorsoBase_;
    bool nomeDigitato_ = false;
};

} // namespace screens
