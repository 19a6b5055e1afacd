#pragma once
// The data sheet of the next recording, opened over the chart screen by its Start_Mem key.
// The list narrows while the brand and model are typed; storing the sheet writes its row,
// makes the folder of its brand and model under the recordings' folder, names the recording
// file after the identifier, writes its path to [MEMORIZZAZIONE] "FileMemor" and closes.
#include "acquisitions/SchedaDati.h"

namespace acquisitions {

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
    // Back to the chart screen, enabled again; nothing is stored.
    void Esco() override;
};

} // namespace acquisitions
