#pragma once
// The archive folder tree: root ("USER_MAPS" or the edition's maps folder), fuel, brand, model
// and ECU folders, each a node keyed "C" + its key in the folder list (C1, C1_2, C1_2_1: the
// root's number, then the running number of each folder among its parent's), labelled with
// the folder's name and pictured with the brand bitmap of the same upper-case name from
// "MARK" (the plain folder picture otherwise). A node's full path (labels joined by "\") is
// the folder's path under the program folder; node indexes count from 1 in the order of the
// folder list, whatever the order shown (children sorted by name).
//
// The list is made in memory, each folder listed once, sorted by name; links are not
// followed and hidden folders not listed. A folder that cannot be listed adds nothing; a root
// that does not exist is still a node.
#include <QSize>
#include <QString>

#include <vector>

namespace platform {
class TreeView;
}

namespace files {

// One folder of the walk: its key ("1_2_1") and its path under the program folder
// ("USER_MAPS\CNG\FIAT").
struct RigaElencoCartelle
{
    QString chiave;
    QString percorso;
};

// The fuel folders shown under each root.
struct Carburanti
{
    bool lpg = true;
    bool cng = true;
    bool liquid = false;
};
// LPG and CNG, and LIQUID in the KPW edition of models other than TKR and TKR+HVP.
Carburanti CarburantiEdizione();
// Makes the fuel folders of a root of the archive that are missing (LIQUID only when
// carburanti has it).
void CreoCartelleCarburanti(const QString &radice, Carburanti carburanti);

// Key of the plain folder picture in a tree's picture list, and its size.
constexpr auto ImmagineCartella = "*";
inline QSize DimensioneImmagini() { return {32, 32}; }

// The folders of both roots (the second skipped when blank), roots first, then level by
// level.
std::vector<RigaElencoCartelle> ElencoCartelle(const QString &primaRadice, const QString &secondaRadice,
                                               Carburanti carburanti);

// Fills the tree and sets indice to the index of the node whose full path equals
// daSelezionare (trimmed, any case), -1 when it is empty or not in the tree.
void CreoAlberoCartelle(const QString &primaRadice, const QString &secondaRadice, Carburanti carburanti,
                        platform::TreeView &albero, const QString &daSelezionare, qint32 &indice);

// Gives the tree its plain folder picture and its icon size.
void PreparoImmagini(platform::TreeView &albero);

// Adds the brand pictures of "MARK\*.BMP" (any letter case), in name order, at the picture
// size, keyed by the upper-case name less its last four characters. A file that is no
// readable bitmap is left out; without the folder nothing is added.
void CaricoMarchi(platform::TreeView &albero);

// Selects the node of the index; -1 leaves the tree alone; an index with no node becomes 0.
void SelezionoNodo(platform::TreeView &albero, qint32 &indice);

// The programming screen's tree: the edition's maps folder and, in the KPW edition or when
// the ECU's data may be changed, "USER_MAPS"; the index of the path given. The answer
// time-out is held off meanwhile.
void CaricoAlberoMappeTaratura(platform::TreeView &albero, const QString &daSelezionare, qint32 &indice);

// The online save screen's tree: "USER_MAPS" with the fuels of the installation in the
// guided installation; the last online save's folder selected into NodoSalvaOnline. The
// answer time-out is held off meanwhile.
void CaricoAlberoMappeSalva(platform::TreeView &albero);
// The fuels the online save screen shows.
Carburanti CarburantiSalva();

} // namespace files
