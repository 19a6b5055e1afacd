// One extent for a parameter image in every path that takes one: the programming screen and
// the start of the guided installation send it, the save's write-back sends the set it filed,
// the offline open reads the parameters from it. Each takes 3123 to 8184 words and refuses one
// word fewer as too short and one more as too long.
#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "files/FileTaratura.h"
#include "files/SalvataggioOnline.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using programming::EstensioneImmagine;
using programming::MotivoScarto;

// An image of n words, as the tool's writers write it from a parameter file.
QString Immagine(testsupport::TempFolder &cartella, int n)
{
    QByteArray record;
    for (int k = 1; k <= n; ++k)
        record += ecu::FormaStandard(k % 30000) + "\r\n";
    cartella.write(QStringLiteral("SET.M93"), record);
    const QString immagine = cartella.file(QStringLiteral("SET.F93"));
    EXPECT_EQ(programming::ConvertoImmagineInS19(cartella.file(QStringLiteral("SET.M93")), cartella.file(QStringLiteral("SET"))), 0);
    QFile::remove(cartella.file(QStringLiteral("SET.M93")));
    return immagine;
}

// What each path decides about the image: nothing when it is taken, else the reason.
struct Percorso
{
    const char *nome;
    std::function<std::optional<MotivoScarto>(const QString &immagine)> esito;
};

std::optional<MotivoScarto> Motivo(const programming::EsitoControllo &e)
{
    return e.valido() ? std::nullopt : std::optional(e.motivo);
}

const Percorso Percorsi[] = {
    {"programming screen and guided start",
     [](const QString &immagine) { return Motivo(programming::ControlloImmagineParametri(immagine)); }},
    {"save write-back",
     [](const QString &immagine) -> std::optional<MotivoScarto> {
         const auto scarto = files::ControlloSetDaInviare(immagine.chopped(4), false);
         return scarto ? std::optional(scarto->esito.motivo) : std::nullopt;
     }},
    {"offline open",
     [](const QString &immagine) -> std::optional<MotivoScarto> {
         if (const auto danno = files::ControlloImmagineIntera(immagine))
             return danno->intera.motivo;
         // The parameters read from it: one record a word, all of them taken.
         const QString parametri = immagine.chopped(4) + QStringLiteral(".M93");
         EXPECT_TRUE(programming::ConvertoS19InImmagine(immagine, parametri));
         const auto danno = files::ControlloParametri(parametri);
         EXPECT_FALSE(danno) << "the parameters of a taken image are taken";
         return danno ? std::optional(MotivoScarto::FileIllegibile) : std::nullopt;
     }},
};

struct Lunghezza
{
    const char *nome;
    int parole;
    std::optional<MotivoScarto> rifiuto;
    std::optional<EstensioneImmagine> estensione;
};

const Lunghezza Lunghezze[] = {
    {"the shortest taken", 3123, std::nullopt, std::nullopt},
    {"one word past the parameter area", 3124, std::nullopt, std::nullopt},
    {"the longest taken", 8184, std::nullopt, std::nullopt},
    {"one word too short", 3122, MotivoScarto::ImmagineCorta, EstensioneImmagine::Corta},
    {"one word too long", 8185, MotivoScarto::ImmagineLunga, EstensioneImmagine::Lunga},
};

} // namespace

TEST(EstensioneImmagine, EveryPathTakesTheSameExtentAndSaysTooShortOrTooLong)
{
    shell::stato().reset();
    for (const Lunghezza &l : Lunghezze) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(programming::ControlloEstensioneImmagine(l.parole), l.estensione);
        for (const Percorso &p : Percorsi) {
            SCOPED_TRACE(p.nome);
            testsupport::TempFolder cartella;
            EXPECT_EQ(p.esito(Immagine(cartella, l.parole)), l.rifiuto);
        }
    }
}

TEST(EstensioneImmagine, AParameterFileOutsideTheExtentIsNamedTooShortOrTooLong)
{
    struct Caso { int record; bool lungo; int limite; };
    for (const Caso &c : {Caso{3122, false, 3123}, Caso{8185, true, 8184}}) {
        testsupport::TempFolder cartella;
        QByteArray record;
        for (int k = 1; k <= c.record; ++k)
            record += "000001\r\n";
        cartella.write(QStringLiteral("SET.M93"), record);
        const auto danno = files::ControlloParametri(cartella.file(QStringLiteral("SET.M93")));
        ASSERT_TRUE(danno) << c.record;
        EXPECT_EQ(danno->tipo, files::DannoSet::Tipo::Lunghezza);
        EXPECT_EQ(danno->presenti, c.record);
        EXPECT_EQ(danno->attesi, c.limite);
        EXPECT_EQ(danno->presenti > danno->attesi, c.lungo);
    }
}
