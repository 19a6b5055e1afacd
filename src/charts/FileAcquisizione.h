#pragma once
// The acquisition file (".ACQ") of a recording, without any screen: Windows-1252 text, one
// record per line ended by CR LF, fields separated by ";" with nothing added and no quoting.
// Line 1 holds the column titles (the sample axis, "Time", each recorded channel), line 2
// their units (the sample axis's, "s", each channel's), then one line per sample: the sample
// number and the time in seconds ("#0.000", the locale's decimal separator), each right-
// aligned in at least 8 characters and never cut, then each recorded channel's display text
// exactly as it was buffered: 8 characters, or the whole value when it is longer.
//
// The chart screen writes it while recording; the acquisitions archive copies, deletes and
// exports it whole, and may read it back with LeggoFileAcquisizione.
#include "ecu/Stato.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace charts {

constexpr auto EstensioneAcquisizione = ".ACQ";
// The recordings' folder, under the program folder.
constexpr auto CartellaAcquisizioni = "ARCHIVI\\DIR_DATI";

// The text as Windows-1252 bytes appended to uscita; a character outside the code page is
// written as "?".
void AccodoCp1252(QByteArray &uscita, QStringView testo);
QByteArray CodificoCp1252(QStringView testo);
QString DecodificoCp1252(QByteArrayView byte);

// The columns of a recording: the titles and units of the sample axis and of each recorded
// channel, trimmed.
struct ColonneAcquisizione
{
    QString asse;
    QString unitaAsse;
    QStringList titoli;
    QStringList unita;
};
// The chart record: the selection slots 0 to 29 with a channel and the stored flag, titled by
// the channel catalogue; the axis is catalogue channel 48.
ColonneAcquisizione ColonneCanali();
// The test message: its channels with a name and Memorizzato 1; the axis unit from
// [CAMPIONI] of the test-message definition.
ColonneAcquisizione ColonneProva();
// The same columns as the language file lingua (a path of this file system) titles them:
// the names and units of the catalogue channels, and the sample axis's name, read from it;
// the test message's own names and units stay.
ColonneAcquisizione ColonneInLingua(bool prova, const QString &lingua);
// The language files of the program folder ("*.L93"), the one in use first.
QStringList FileLingue();
// How many channels each of them records (no text is built).
int NumeroColonneCanali();
int NumeroColonneProva();

// The two title lines, CR LF each.
QByteArray TitoliAcquisizione(const ColonneAcquisizione &colonne);

// One sample line appended to uscita: number, time and the first `colonne` texts of the
// sample. Nothing is allocated once uscita has the room.
void AccodoRigaAcquisizione(QByteArray &uscita, const ecu::CampioneLive &campione, int colonne, QChar separatore);

// How the title lines a recording begins with stand to the columns of the mode: the same
// channels under the titles of any of the language files (a recording continued under
// another language is the same recording), the columns of the other message, or other
// columns, with the first that differs where the language nearest to the file's titles puts
// it.
struct ConfrontoColonne
{
    enum class Esito { Stesse, AltroMessaggio, Diverse };
    Esito esito = Esito::Stesse;
    int colonna = 0;        // from 1; 0 when only the number of columns differs
    bool unita = false;     // the difference is in the unit line
    QString nelFile, qui;   // the titles (or units) of that column
    int colonneFile = 0, colonneQui = 0;
};
// inizio: the file's first bytes; prova: the test message is the mode's.
ConfrontoColonne ConfrontoTitoli(const QByteArray &inizio, bool prova, const QStringList &lingue);

// Appends the lines to the file in one write, the titles first when the file does not exist
// yet. All or nothing: when the file cannot be opened or the write fails or is short, the file
// is put back to its length before (a file created here is removed) and false is returned.
bool AccodoAFileAcquisizione(const QString &percorso, const QByteArray &titoli, const QByteArray &righe);

// How the last line of a recording stands before more lines are appended to it: whole (or
// no file, or an empty one), cut short and now ended with its line end (a power loss while
// it was written leaves a line without one, which the next sample would otherwise continue),
// or cut short and not ended because the file cannot be written (the file as it was).
enum class FineUltimaRiga { Intera, Chiusa, NonChiusa };
FineUltimaRiga ChiudoUltimaRiga(const QString &percorso);

// A recording read back: the title line, the unit line and the fields of each sample line.
struct ContenutoAcquisizione
{
    QStringList titoli;
    QStringList unita;
    QList<QStringList> righe;
};
// nullopt when the file cannot be read or lacks its two title lines.
std::optional<ContenutoAcquisizione> LeggoFileAcquisizione(const QString &percorso);

// The recording file named by the settings ([MEMORIZZAZIONE] "FileMemor", relative to the
// program folder or, as an earlier store wrote it, a full path), as a path of this file
// system: taken only when it lies under the recordings' folder of the program folder
// and ends in ".ACQ" (in any case), where the data sheet puts it; "" for any other value, so
// that a hand-edited setting cannot make the tool write elsewhere.
QString PercorsoAcquisizioneAmmesso(const QString &valore);

} // namespace charts
