// The archive folder tree: keys and indexes, sorting, the fuel filter, the path to select,
// brand pictures, links and hidden folders, a read-only program folder, the node selection
// and the fills of the programming and online save screens; the fuel folders made under a root.
#include "AmbienteFile.h"

#include "ecu/Parametri.h"
#include "files/AlberoCartelle.h"
#include "files/NomiArchivio.h"
#include "platform/forms/TreeView.h"

#include <QFileInfo>
#include <QImage>

using namespace files;
using provafile::AmbienteFile;

namespace {

// Each test starts from the same small archive on disk and an empty tree control. The folder names
// are chosen so that sorting, the fuel filter and the exclusions each have something to act on,
// and the node numbers expected in the tests follow from this set: adding a folder here shifts
// them.
class Albero : public AmbienteFile
{
protected:
    void SetUp() override
    {
        // An override hides the base's SetUp, so it has to be called, and before anything is put
        // in the program folder.
        AmbienteFile::SetUp();
        // The lower-case alfa and cng show that sorting ignores case. OTHER appears once beside
        // the fuels, where it must be dropped, and once below FIAT, where it must stay.
        for (const char *c : {"USER_MAPS/LPG/FIAT/PUNTO/ECU1", "USER_MAPS/LPG/FIAT/OTHER", "USER_MAPS/LPG/alfa/147/ECU1",
                              "USER_MAPS/cng/FIAT/PANDA/ECU2", "USER_MAPS/LIQUID/BMW", "USER_MAPS/OTHER/X",
                              "USER_MAPS/LPG/.nascosta", "DVN_MAPS/LPG/LANCIA"})
            Cartella(QString::fromLatin1(c));
        programma.write(QStringLiteral("USER_MAPS/LPG/file.txt"), "x");
        // The link leads to a folder that has a subfolder of its own, DENTRO, so following it
        // would add nodes.
        QFile::link(fuori.path(), programma.file(QStringLiteral("USER_MAPS/LPG/LINK")));
        // A neighbour of the two roots that no list may show.
        Cartella(QStringLiteral("FUORI"));
        QDir(fuori.path()).mkdir(QStringLiteral("DENTRO"));
        PreparoImmagini(albero);
    }
    // Joins key and path into one text per row, so that a single comparison checks keys, paths and
    // order together.
    QStringList Percorsi(const std::vector<RigaElencoCartelle> &righe) const
    {
        QStringList p;
        for (const RigaElencoCartelle &r : righe)
            p << r.chiave + u'#' + r.percorso;
        return p;
    }
    // The node of a full path, "" when none.
    QString Nodo(const QString &percorso) const
    {
        // Indexes start at 1 and run up to nodeCount. The comparison is exact, so the path must be
        // spelled as the folders are on disk.
        for (int i = 1; i <= albero.nodeCount(); ++i)
            if (albero.fullPath(albero.keyAt(i)) == percorso)
                return albero.keyAt(i);
        return QString();
    }

    testsupport::TempFolder fuori;
    platform::TreeView albero;
    // Starts at a value that the fills do not give in these tests, so a -1 afterwards was really
    // written by the call.
    qint32 indice = 99;
};

// The walk goes by level: both roots, then the folders below both, and so on. A key is the chain
// of positions among siblings: 1_2_2_1 is the first root, its second fuel LPG, the second brand
// FIAT and the first folder OTHER. The default filter leaves out LIQUID, which gives 16 rows in
// all.
TEST_F(Albero, WalkListsEachLevelSortedWithRunningKeys)
{
    const std::vector<RigaElencoCartelle> righe = ElencoCartelle(QStringLiteral("USER_MAPS"), QStringLiteral("DVN_MAPS"), {});
    EXPECT_EQ(Percorsi(righe), (QStringList{
                                   "1#USER_MAPS", "2#DVN_MAPS",
                                   "1_1#USER_MAPS\\cng", "1_2#USER_MAPS\\LPG", "2_1#DVN_MAPS\\LPG",
                                   "1_1_1#USER_MAPS\\cng\\FIAT", "1_2_1#USER_MAPS\\LPG\\alfa", "1_2_2#USER_MAPS\\LPG\\FIAT",
                                   "2_1_1#DVN_MAPS\\LPG\\LANCIA",
                                   "1_1_1_1#USER_MAPS\\cng\\FIAT\\PANDA", "1_2_1_1#USER_MAPS\\LPG\\alfa\\147",
                                   "1_2_2_1#USER_MAPS\\LPG\\FIAT\\OTHER", "1_2_2_2#USER_MAPS\\LPG\\FIAT\\PUNTO",
                                   "1_1_1_1_1#USER_MAPS\\cng\\FIAT\\PANDA\\ECU2", "1_2_1_1_1#USER_MAPS\\LPG\\alfa\\147\\ECU1",
                                   "1_2_2_2_1#USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1",
                               }));
}

// The filter is applied to the folders directly below a root and nowhere else, so an OTHER there
// is dropped whichever fuels are shown.
TEST_F(Albero, FuelFlagsActOnTheFuelLevelOnly)
{
    struct Caso { const char *nome; Carburanti c; QString seconda; QStringList radiceFigli; };
    // The second row also gives a second root made of blanks, which must count as no root.
    const Caso casi[] = {
        {"LPG and CNG", {true, true, false}, QString(), {"cng", "LPG"}},
        {"LIQUID alone", {false, false, true}, QStringLiteral("  "), {"LIQUID"}},
        {"every fuel hidden", {false, false, false}, QString(), {}},
    };
    for (const Caso &c : casi) {
        CreoAlberoCartelle(QStringLiteral("USER_MAPS"), c.seconda, c.c, albero, QString(), indice);
        EXPECT_EQ(albero.rootKeys(), QStringList{"C1"}) << c.nome;
        QStringList figli;
        for (const QString &k : albero.childKeys(QStringLiteral("C1")))
            figli << albero.nodeText(k);
        EXPECT_EQ(figli, c.radiceFigli) << c.nome;
        EXPECT_TRUE(Nodo(QStringLiteral("USER_MAPS\\OTHER")).isEmpty()) << c.nome;
    }
    // Under a brand every folder is listed; links, files and hidden folders never.
    CreoAlberoCartelle(QStringLiteral("USER_MAPS"), QString(), {}, albero, QString(), indice);
    // The same name that is dropped beside the fuels is kept here, two levels further down.
    EXPECT_FALSE(Nodo(QStringLiteral("USER_MAPS\\LPG\\FIAT\\OTHER")).isEmpty());
    for (const char *assente : {"USER_MAPS\\LPG\\LINK", "USER_MAPS\\LPG\\file.txt", "USER_MAPS\\LPG\\.nascosta"})
        EXPECT_TRUE(Nodo(QString::fromLatin1(assente)).isEmpty()) << assente;
}

// A node's index is its position in the walk, and its key is the walk's key with a C in front.
TEST_F(Albero, NodesKeepWalkIndexesAndShowChildrenSorted)
{
    CreoAlberoCartelle(QStringLiteral("USER_MAPS"), QStringLiteral("DVN_MAPS"), {}, albero, QString(), indice);
    EXPECT_EQ(indice, -1);
    EXPECT_EQ(albero.rootKeys(), (QStringList{"C1", "C2"}));
    // Counting the walk gives seven: the two roots, cng and LPG, the LPG of DVN_MAPS, the FIAT
    // below cng, then alfa.
    EXPECT_EQ(albero.keyAt(7), QStringLiteral("C1_2_1"));
    EXPECT_EQ(albero.nodeText(QStringLiteral("C1_2_1")), QStringLiteral("alfa"));
    EXPECT_EQ(albero.childKeys(QStringLiteral("C1_2")), (QStringList{"C1_2_1", "C1_2_2"}));   // alfa before FIAT
    // Two folders of one name under different parents.
    EXPECT_EQ(Nodo(QStringLiteral("USER_MAPS\\cng\\FIAT")), QStringLiteral("C1_1_1"));
    EXPECT_EQ(Nodo(QStringLiteral("USER_MAPS\\LPG\\FIAT")), QStringLiteral("C1_2_2"));
    // A root that does not exist is a node without children.
    CreoAlberoCartelle(QStringLiteral("NONE"), QString(), {}, albero, QString(), indice);
    EXPECT_EQ(albero.nodeCount(), 1);
    EXPECT_EQ(albero.nodeText(QStringLiteral("C1")), QStringLiteral("NONE"));
}

// The index returned is the position in the walk. Trailing blanks and case do not matter; a blank
// path, or one that is not in the tree, gives -1.
TEST_F(Albero, PathToSelectIsFoundTrimmedInAnyCase)
{
    struct Caso { const char *percorso; int indice; };
    // LPG is the fourth node, after the two roots and cng, and ECU1 below PUNTO is the last of the
    // 16. LIQUID exists on disk but is hidden by the default filter, so it is not found.
    const Caso casi[] = {{"user_maps\\lpg ", 4}, {"USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1", 16},
                         {"USER_MAPS\\LIQUID", -1}, {"", -1}, {"  ", -1}, {"USER_MAPS\\NONE", -1}};
    for (const Caso &c : casi) {
        CreoAlberoCartelle(QStringLiteral("USER_MAPS"), QStringLiteral("DVN_MAPS"), {}, albero, QString::fromLatin1(c.percorso), indice);
        EXPECT_EQ(indice, c.indice) << c.percorso;
    }
}

// The picture belongs to the brand's name and not to one node, so both FIAT folders show it.
TEST_F(Albero, BrandPicturesByUpperCaseNameElseTheFolderPicture)
{
    Cartella(QStringLiteral("MARK"));
    QImage rosso(16, 16, QImage::Format_RGB32);
    rosso.fill(Qt::red);
    ASSERT_TRUE(rosso.save(programma.file(QStringLiteral("MARK/Fiat.bmp")), "BMP"));
    // A file that cannot be read as a picture is left out and does not stop the others from
    // loading.
    programma.write(QStringLiteral("MARK/ALFA.BMP"), "not a bitmap");
    // Loaded before the tree is filled, so that the brand pictures are there when the nodes are
    // made.
    CaricoMarchi(albero);
    EXPECT_TRUE(albero.hasImage(QStringLiteral("FIAT")));
    EXPECT_FALSE(albero.hasImage(QStringLiteral("ALFA")));
    CreoAlberoCartelle(QStringLiteral("USER_MAPS"), QString(), {}, albero, QString(), indice);

    // Finds an item by the texts from its root down and samples one pixel near the middle of the
    // red square. An unknown path gives an invalid colour.
    auto colore = [this](const QString &percorso) {
        QTreeWidgetItemIterator it(&albero);
        for (; *it; ++it) {
            QStringList parti;
            for (QTreeWidgetItem *i = *it; i; i = i->parent())
                parti.prepend(i->text(0));
            if (parti.join(u'\\') == percorso)
                return (*it)->icon(0).pixmap(DimensioneImmagini()).toImage().pixelColor(8, 8);
        }
        return QColor();
    };
    EXPECT_EQ(colore(QStringLiteral("USER_MAPS\\LPG\\FIAT")), QColor(Qt::red));
    EXPECT_EQ(colore(QStringLiteral("USER_MAPS\\cng\\FIAT")), QColor(Qt::red));
    EXPECT_NE(colore(QStringLiteral("USER_MAPS\\LPG\\alfa")), QColor(Qt::red));
    // Needed beside the check above, because the invalid colour of a node that was not found would
    // also differ from red.
    EXPECT_TRUE(colore(QStringLiteral("USER_MAPS\\LPG\\alfa")).isValid());
}

// Filling the tree must only read: an archive that cannot be written is shown in full, and nothing
// new appears in it.
TEST_F(Albero, ReadOnlyProgramFolderFillsAndWritesNothing)
{
    const QStringList prima = QDir(programma.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QFile::setPermissions(programma.path(), QFile::ReadOwner | QFile::ExeOwner);
    CreoAlberoCartelle(QStringLiteral("USER_MAPS"), QStringLiteral("DVN_MAPS"), {}, albero, QStringLiteral("DVN_MAPS\\LPG"), indice);
    // Permission is given back before the checks, whose failure must not leave a folder that
    // cannot be cleared.
    QFile::setPermissions(programma.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The fifth node is the LPG of DVN_MAPS, the last one on the fuel level.
    EXPECT_EQ(indice, 5);
    EXPECT_EQ(albero.nodeCount(), 16);
    EXPECT_EQ(QDir(programma.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), prima);
}

// The index is passed by reference and may come back changed. A valid one selects its node, and -1
// selects nothing and stays -1.
TEST_F(Albero, SelectingANodeByIndex)
{
    CreoAlberoCartelle(QStringLiteral("USER_MAPS"), QString(), {}, albero, QString(), indice);
    qint32 i = -1;
    SelezionoNodo(albero, i);
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(albero.selectedKey().isEmpty());
    i = 3;
    SelezionoNodo(albero, i);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(albero.selectedKey(), albero.keyAt(3));
    i = 500;
    SelezionoNodo(albero, i);
    // An index beyond the last node is set to 0, and the earlier selection is kept.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(albero.selectedKey(), albero.keyAt(3));
}

// The fuels offered depend on the edition, on whether the guided procedure is active and, if it
// is, on the installation type.
TEST_F(Albero, OnlineSaveFuelsFollowTheGuidedInstallation)
{
    struct Caso { const char *nome, *edizione; bool guidata; int tipo; Carburanti atteso; };
    // With the procedure off the type plays no part. With it on, the type picks one fuel, except
    // for TKR, which keeps LPG and CNG: type 4 gives LPG for V93M, while 6 gives LIQUID for 93
    // KPW.
    const Caso casi[] = {
        {"not guided, KPW", "93 KPW", false, 6, {true, true, true}},
        {"not guided, TKR KPW", "TKR KPW", false, 0, {true, true, false}},
        {"guided TKR", "TKR", true, 4, {true, true, false}},
        {"guided liquid, KPW", "93 KPW", true, 4 + 2, {false, false, true}},
        {"guided liquid", "V93M", true, 4, {true, false, false}},
        {"guided CNG", "93", true, 2 + 1, {false, true, false}},
        {"guided LPG", "93", true, 1, {true, false, false}},
    };
    for (const Caso &c : casi) {
        // All three inputs are shared state, so each row sets every one of them.
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        shell::stato().ProceduraGuidataAttiva = c.guidata;
        ecu::parametri().TipoImpianto.Valore = c.tipo;
        const Carburanti r = CarburantiSalva();
        EXPECT_EQ(r.lpg, c.atteso.lpg) << c.nome;
        EXPECT_EQ(r.cng, c.atteso.cng) << c.nome;
        EXPECT_EQ(r.liquid, c.atteso.liquid) << c.nome;
    }
    // Guided with a CNG installation: the root and its CNG branch.
    shell::ImpostoEdizione(QStringLiteral("93"));
    shell::stato().ProceduraGuidataAttiva = true;
    ecu::parametri().TipoImpianto.Valore = 2;
    files::stato().PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\CNG\\FIAT");
    CaricoAlberoMappeSalva(albero);
    EXPECT_EQ(albero.childKeys(QStringLiteral("C1")).size(), 1);
    EXPECT_EQ(albero.nodeText(QStringLiteral("C1_1")), QStringLiteral("cng"));
    // The node of the saved path: the root is 1, cng is 2 and FIAT is 3. The path says CNG where
    // the folder is called cng.
    EXPECT_EQ(files::stato().NodoSalvaOnline, 3);
}

// DVN_MAPS is always the first root here, and a second one appears when the control unit can be
// modified or the edition is KPW.
TEST_F(Albero, ProgrammingTreeRootsAndTheAnswerTimeOutKept)
{
    struct Caso { const char *edizione; bool modificabile; int radici, indice; };
    // The index of LANCIA shows what else was listed. With one root it is third. A second root
    // with its two fuels moves it to 6, and the LIQUID folder shown with KPW moves it to 7.
    for (const Caso &c : {Caso{"93", false, 1, 3}, Caso{"93", true, 2, 6}, Caso{"93 KPW", false, 2, 7}}) {
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        kline::stato().CentralinaModificabile = c.modificabile;
        // Switched on before the fill, so the check at the end of the loop shows that filling the
        // tree leaves the time-out on.
        kline::stato().TimeOutReq.setEnabled(true);
        CaricoAlberoMappeTaratura(albero, QStringLiteral("DVN_MAPS\\LPG\\LANCIA"), indice);
        EXPECT_EQ(albero.rootKeys().size(), c.radici) << c.edizione;
        EXPECT_EQ(albero.rootKeys().front(), QStringLiteral("C1"));
        EXPECT_EQ(albero.nodeText(QStringLiteral("C1")), QStringLiteral("DVN_MAPS"));
        EXPECT_EQ(indice, c.indice) << c.edizione;
        EXPECT_TRUE(kline::stato().TimeOutReq.enabled()) << c.edizione;
    }
}

} // namespace

namespace {

// The fuel folders of a root are made on the disk alone, with no tree shown.
class CartelleCarburanti : public AmbienteFile
{
protected:
    // Gives the fuel folders found in a fixed order, LPG, CNG, LIQUID, which the expected lists
    // must follow. A file with such a name does not count.
    QStringList Presenti(const QString &radice) const
    {
        QStringList presenti;
        for (const char *nome : {CartellaLPG, CartellaCNG, CartellaLiquid})
            if (QFileInfo(programma.file(radice + u'/' + QLatin1String(nome))).isDir())
                presenti << QLatin1String(nome);
        return presenti;
    }
};

} // namespace

TEST_F(CartelleCarburanti, OnlyTheMissingFuelsShownAreMade)
{
    struct Caso
    {
        Carburanti carburanti;
        QStringList attese;
    };
    const Caso casi[] = {
        {{true, true, false}, {QStringLiteral("LPG"), QStringLiteral("CNG")}},
        {{true, true, true}, {QStringLiteral("LPG"), QStringLiteral("CNG"), QStringLiteral("LIQUID")}},
        {{false, true, false}, {QStringLiteral("CNG")}},
        {{false, false, false}, {}},
    };
    // Each row has a root of its own, RADICE1, RADICE2 and so on, so folders made for one row
    // cannot be counted in the next.
    int n = 0;
    for (const Caso &c : casi) {
        const QString radice = QStringLiteral("RADICE%1").arg(++n);
        CreoCartelleCarburanti(radice, c.carburanti);
        EXPECT_EQ(Presenti(radice), c.attese) << radice.toStdString();
    }
}

TEST_F(CartelleCarburanti, AFolderAlreadyThereKeepsWhatItHolds)
{
    Cartella(QStringLiteral("USER_MAPS/LPG/FIAT"));
    programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/SET.ORB"), "set");
    // The default filter shows LPG and CNG, so only CNG has to be made here, while LIQUID stays
    // absent.
    CreoCartelleCarburanti(QStringLiteral("USER_MAPS"), Carburanti{});
    EXPECT_EQ(Presenti(QStringLiteral("USER_MAPS")), (QStringList{QStringLiteral("LPG"), QStringLiteral("CNG")}));
    EXPECT_EQ(programma.read(QStringLiteral("USER_MAPS/LPG/FIAT/SET.ORB")), QByteArray("set"));
}
