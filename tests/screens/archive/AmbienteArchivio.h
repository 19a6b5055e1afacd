#pragma once
// Surroundings of the archive screens that work on the connected ECU (the online save, the
// image upload): the sensor tests' program folder and texts, the files group's state reset,
// the ECU model on the real link with no screen queue stand-in, and the tree's node of a path.
#include "screens/sensors/AmbienteSensori.h"

#include "ecu/CollegamentoLink.h"
#include "files/StatoFile.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "platform/forms/TreeView.h"
#include "shell/GestioneVideate.h"
#include "screens/Prove.h"

namespace provaarchivio {

class AmbienteArchivio : public provasensori::AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        files::stato().reset();
        screens::prove::ImpostoServiziCoda(nullptr);
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
    }
    void TearDown() override
    {
        shell::AzzeroRegistroVideate();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteSensori::TearDown();
    }
};

// The key of the node whose full path is the one given; "" when none is.
inline QString ChiaveNodo(const platform::TreeView &albero, const QString &percorso)
{
    for (int i = 1; i <= albero.nodeCount(); ++i)
        if (albero.fullPath(albero.keyAt(i)) == percorso)
            return albero.keyAt(i);
    return QString();
}

} // namespace provaarchivio
