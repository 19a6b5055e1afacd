// An offline editor whose reader cannot read the set picked tells the installer the file they
// picked, and the line where there is one: the working copy the open made from the image, or
// the set's own member, read by the editor's real reader, never named by its own place.
#include "screens/sensors/AmbienteEditoriOff.h"

#include "diagnostics/Stato.h"
#include "ecu/FileLavoro.h"
#include "files/FileTaratura.h"
#include "screens/automapping/ModiLightOff.h"
#include "screens/lambda/DeformazioneOff.h"
#include "screens/lambda/LambdaOff.h"
#include "screens/sensors/MAPOff.h"
#include "screens/sensors/TPSOff.h"
#include "shell/Testi.h"
#include "support/FileIlleggibile.h"
#include "support/PercorsoMostrato.h"

#include <functional>

namespace motivoletturaoff {

using namespace screens;
using namespace provasensori;

namespace {

struct Editore
{
    const char *nome;
    std::function<VideataOffline *()> crea;
    std::function<void(VideataOffline *, const QString &)> leggo;
};

template <class E>
Editore Di(const char *nome)
{
    return {nome, [] { return new E; }, [](VideataOffline *v, const QString &percorso) { static_cast<E *>(v)->Leggo(percorso); }};
}

const Editore Editori[] = {
    Di<DeformazioneOff>("DeformazioneOff"), Di<LambdaOff>("LambdaOff"), Di<MAPOff>("MAPOff"),
    Di<TPSOff>("TPSOff"), Di<ModiLightOff>("ModiLightOff"),
};

enum class Guasto {
    CopiaCorta,         // the working copy made from the image ends after 100 records
    CopiaIlleggibile,   // the working copy cannot be opened
    MembroMancante,     // the parameter member picked is not there
};

struct Caso
{
    const char *nome;
    Guasto guasto;
};

const Caso Casi[] = {
    {"working copy of the image picked cut short", Guasto::CopiaCorta},
    {"working copy of the image picked unreadable", Guasto::CopiaIlleggibile},
    {"parameter member picked missing", Guasto::MembroMancante},
};

class MotivoLetturaOff : public AmbienteEditoriOff
{
protected:
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        diagnostics::stato().reset();
        CreoSetDa(set, {{162, 1}, {163, 0x11}});
    }
    void TearDown() override
    {
        files::TolgoCopiaParametri(set);
        AmbienteEditoriOff::TearDown();
    }
    // Lays the fault and gives the file the installer picked; empty when this machine cannot
    // lay it.
    QString Preparo(Guasto guasto)
    {
        const QString copia = files::CopiaParametri(set);
        files::TolgoCopiaParametri(set);
        QDir().mkpath(QFileInfo(copia).absolutePath());
        switch (guasto) {
        case Guasto::CopiaCorta: {
            QFile::copy(set.MembroParametri(), copia);
            QFile f(copia);
            f.resize(100 * ecu::LunghezzaRecord);
            return set.Immagine();
        }
        case Guasto::CopiaIlleggibile:
            return testsupport::CreoFileIlleggibile(copia) ? set.Immagine() : QString();
        case Guasto::MembroMancante:
            QFile::remove(set.MembroParametri());
            return set.MembroParametri();
        }
        return QString();
    }
    // What the message must say about the file picked.
    QString Atteso(Guasto guasto, const QString &scelto, const QString &messaggio) const
    {
        const QString mostrato = testsupport::PercorsoMostrato(scelto);
        switch (guasto) {
        case Guasto::CopiaCorta:
            // The line the reader reached first past the end, whichever its reader reads first.
            for (int riga = 101; riga <= ecu::FileParametri::NumeroRecord; ++riga) {
                const QString t = shell::TestoSegnalazioni("FILE_FINISCE_PRIMA", {mostrato, QString::number(riga), QStringLiteral("100")});
                if (messaggio.contains(t))
                    return t;
            }
            return shell::TestoSegnalazioni("FILE_FINISCE_PRIMA", {mostrato, QStringLiteral("(a line past 100)"), QStringLiteral("100")});
        case Guasto::CopiaIlleggibile: {
            QFile f(files::CopiaParametri(set));
            f.open(QIODevice::ReadOnly);
            return shell::TestoSegnalazioni("FILE_ILLEGGIBILE", {mostrato, f.errorString()});
        }
        case Guasto::MembroMancante:
            return shell::TestoSegnalazioni("FILE_MANCANTE", {mostrato});
        }
        return QString();
    }
};

TEST_F(MotivoLetturaOff, ReaderFault_NamesTheFilePickedAndTheLine)
{
    const QString copie = testsupport::PercorsoMostrato(cartella.file(QStringLiteral("TEMP")));
    for (const Editore &e : Editori) {
        for (const Caso &c : Casi) {
            SCOPED_TRACE(std::string(e.nome) + ": " + c.nome);
            const QString scelto = Preparo(c.guasto);
            if (scelto.isEmpty()) {
                ADD_FAILURE() << "no way to lay the case on this machine";
                continue;
            }
            VideataOffline *v = e.crea();
            aperti.push_back(v);
            shell::RegistroErroreFile(QStringLiteral("an old reason"));
            messaggi.clear();
            e.leggo(v, scelto);
            EXPECT_FALSE(v->SetValido());
            ASSERT_EQ(messaggi.size(), 1) << messaggi.join(u'|').toStdString();
            const QString &m = messaggi.front();
            EXPECT_TRUE(m.contains(Atteso(c.guasto, scelto, m))) << m.toStdString();
            // The working copy's own place is never what the installer is told.
            EXPECT_FALSE(m.contains(copie)) << m.toStdString();
            EXPECT_FALSE(m.contains(QStringLiteral("old reason"))) << m.toStdString();
            delete v;
            CreoSetDa(set, {{162, 1}, {163, 0x11}});
        }
    }
}

} // namespace

} // namespace motivoletturaoff
