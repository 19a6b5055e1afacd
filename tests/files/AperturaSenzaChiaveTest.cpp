// The offline open of a member the installer cannot have, in a language file that lacks the
// key its reason is told with: the open is refused by the verdict, whatever the text, nothing
// is made from the member and the archive stays as it was.
#include "files/AmbienteFile.h"

#include "files/FileTaratura.h"
#include "files/SceltaOffline.h"
#include "support/LinguaSenzaChiave.h"
#include "files/Prove.h"

#include <QDirIterator>

#include <map>

using namespace files;

namespace {

const QString CartellaEcu = QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1");

struct CasoChiave
{
    const char *nome;
    const char *chiave;   // of [SEGNALAZIONI]
    const char *membro;   // under CartellaEcu
    DannoSet::Tipo tipo;
    int record;           // the line named (0: the whole file)
};

void PrintTo(const CasoChiave &c, std::ostream *os)
{
    *os << c.nome;
}

class AperturaSenzaChiave : public provafile::AmbienteFile, public testing::WithParamInterface<CasoChiave>
{
protected:
    void SetUp() override
    {
        AmbienteFile::SetUp();
        Cartella(CartellaEcu);
        programma.write(CartellaEcu + QStringLiteral("/COMMENTATO.M93"), "* made by hand\r\n000001\r\n00x001\r\n");
        programma.write(CartellaEcu + QStringLiteral("/DANNO.F93"), "S2080E00000001FFFFEB\r\n");
    }
    void TearDown() override
    {
        files::prove::ImpostoSceltaFile({});
        AmbienteFile::TearDown();
    }
    std::map<QString, QByteArray> Archivio() const
    {
        std::map<QString, QByteArray> file;
        QDirIterator it(programma.file(QStringLiteral("USER_MAPS")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            file[f] = programma.read(QDir(programma.path()).relativeFilePath(f));
        }
        return file;
    }
};

TEST_P(AperturaSenzaChiave, TheMemberIsRefused_NothingMadeFromIt_TheEditorsQuestionGivesNoSet)
{
    const CasoChiave &c = GetParam();
    supporto::ScelgoLinguaSenza(programma.file(QStringLiteral("INGLESE.L93")), QStringLiteral("SEGNALAZIONI"),
                                QString::fromLatin1(c.chiave));
    if (HasFatalFailure())
        return;
    const QString percorso = programma.file(CartellaEcu + u'/' + QLatin1String(c.membro));
    const QString copia = CopiaParametri(FileTaratura::DaPercorso(percorso));
    const auto prima = Archivio();

    std::optional<DannoSet> motivo;
    EXPECT_EQ(AproMembro(percorso, &motivo), EsitoApertura::Fallito);
    ASSERT_TRUE(motivo);
    EXPECT_EQ(motivo->tipo, c.tipo);
    EXPECT_EQ(motivo->record, c.record);
    EXPECT_EQ(QDir::cleanPath(motivo->file), QDir::cleanPath(percorso));
    EXPECT_FALSE(QFileInfo::exists(copia)) << "no working copy made";
    EXPECT_EQ(Archivio(), prima);

    // The editors' question answered with the member: no set is open.
    files::prove::ImpostoSceltaFile([&](bool, const QString &) { return percorso; });
    EXPECT_TRUE(ChiedoFileApri(QStringLiteral(".F93")).isEmpty());
    EXPECT_TRUE(files::stato().FileOffline.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copia));
    EXPECT_EQ(Archivio(), prima);
}

INSTANTIATE_TEST_SUITE_P(
    Chiavi, AperturaSenzaChiave,
    testing::Values(CasoChiave{"MissingImage", "FILE_MANCANTE", "NONE.F93", DannoSet::Tipo::Mancante, 0},
                    CasoChiave{"MissingParameterMember", "FILE_MANCANTE", "NONE.M93", DannoSet::Tipo::Mancante, 0},
                    CasoChiave{"MissingMapMember", "FILE_MANCANTE", "NONE.A93", DannoSet::Tipo::Mancante, 0},
                    CasoChiave{"CommentedMemberWithABadLine", "RIGA_NON_PAROLA", "COMMENTATO.M93", DannoSet::Tipo::NonParola, 3},
                    CasoChiave{"DamagedImage", "IMMAGINE_DANNEGGIATA", "DANNO.F93", DannoSet::Tipo::ImmagineNonIntera, 1},
                    CasoChiave{"DamagedImage_ItsReason", "MOTIVO_INVIO.6", "DANNO.F93", DannoSet::Tipo::ImmagineNonIntera, 1}),
    [](const testing::TestParamInfo<CasoChiave> &i) { return std::string(i.param.nome); });

} // namespace
