#pragma once
// The data sheet of the next recording, opened over the chart screen by its Start_Mem key.
// The list narrows while the brand and model are typed; storing the sheet makes the folder of
// its brand and model under the recordings' folder, writes its row, names the recording file
// after the identifier, writes its path (relative to the program folder) to [MEMORIZZAZIONE]
// "FileMemor" and closes. A store
// that fails at any step leaves the archive as it was and no recording file chosen. The
// recording of a sheet replaced is kept aside (".OLD") until the new recording has written its
// first sample line, and comes back if it writes none; one that no sheet names stays aside.
// Enter on the last box goes on to Memorizza; leaving a typed sheet that is not stored asks.
#include "screens/acquisitions/SchedaDati.h"

namespace screens {

class Memorf : public VideataScheda
{
public:
    explicit Memorf(QWidget *parent = nullptr);

    // The list of the sheets whose brand and model begin with the boxes' texts, from the
    // index seek on and stopping at the first sheet that fails.
    void RicostruiscoElenco();
    void Memorizzo();

protected:
    void CambioTesto(int i) override;
    // A store that failed, told with testo: no recording file stays chosen, and the text
    // names the previous sheet's file when one was chosen until now.
    void NonMemorizzata(const QString &testo);
    // Back to the chart screen, enabled again; nothing is stored.
    void Esco() override;
    // A sheet typed and not stored: leaving is asked ("NONMEMORIZZATA", No the default), as
    // the next recording would not go into a file of this vehicle.
    bool LascioScheda() override;

private:
    // The boxes as they were when the screen opened or a sheet was chosen from the list.
    void RicordoBox();
    std::array<QString, NumeroBox> boxRicordati_;
};

} // namespace screens
