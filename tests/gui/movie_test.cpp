#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "gui/movie_container.h"
#include "gui/movie_scene.h"
#include "gui/shockwave_flash.h"
#include "shell/page_layout.h"

#ifndef MERVANE_MOVIE_FILE
#error "MERVANE_MOVIE_FILE must name the packed config.bin"
#endif

namespace mervane {
namespace {

QByteArray PackedMovie() {
    QFile f(QStringLiteral(MERVANE_MOVIE_FILE));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << MERVANE_MOVIE_FILE;
    return f.readAll();
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

class MovieTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qApp; }

    void SetUp() override {
        m_movie.resize(800, 600);
        ASSERT_TRUE(m_movie.LoadMovie(0, QStringLiteral(MERVANE_MOVIE_FILE)));
        m_movie.Play();
        m_movie.show();
    }

    // The first visible clickable item that sends `command` (a tab: the page command).
    const MovieItem* Find(const QString& command, const QString& arg = {}) const {
        for (const MovieItem* i : m_movie.Scene()->Items(m_movie.CurrentPage(), Vars())) {
            const QString c =
                i->kind == MovieItemKind::Tab ? m_movie.Scene()->PageCommand(i->page) : i->command;
            if (i->Clickable() && c == command && i->argument == arg) return i;
        }
        return nullptr;
    }

    MovieVariables Vars() const {
        MovieVariables v;
        for (const char* name :
             {"m_SMSType", "m_InsertSMSMode", "m_InsertMMSMode", "IDF_STATUSREPORT"})
            v.insert(name, m_movie.Variable(name));
        return v;
    }

    void Click(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&m_movie, button, {}, pos);
    }

    CShockwaveFlash m_movie;
};

TEST_F(MovieTest, PackedMovieHasTwelvePagesWithTheirCommands) {
    const MovieScene* scene = m_movie.Scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Size(), QSize(800, 600));
    for (int page = 0; page < kPageCount; ++page)
        EXPECT_EQ(scene->PageCommand(page), QString::fromLatin1(PageCommand(page))) << page;
}

TEST_F(MovieTest, BadFilesAreRefusedAndTheOldMovieStays) {
    const QByteArray good = PackedMovie();
    ASSERT_GT(good.size(), 64);

    // Every cut of the file, and one byte too many, is refused by the container reader.
    for (qsizetype n = 0; n < good.size(); n += (n < 64 ? 1 : 97))
        EXPECT_FALSE(UnpackMovie(good.left(n))) << "cut at " << n;
    EXPECT_FALSE(UnpackMovie(good + '\0'));

    QByteArray wrongVersion = good;
    wrongVersion[8] = 2;
    QByteArray hugeEntry = good;  // first entry's length claims 4 GB
    const int nameLen = quint8(good[12]) | (quint8(good[13]) << 8);
    for (int i = 0; i < 4; ++i) hugeEntry[14 + nameLen + i] = char(0xFF);
    const QByteArray brokenScene = PackMovie(
        {{QStringLiteral("scene.json"), QByteArray("{\"size\": [800, 600], \"pages\": [")}});
    const QByteArray elevenPages =
        PackMovie({{QStringLiteral("scene.json"),
                    QByteArray(R"({"size": [800, 600], "common": [], "pages": [)") +
                        QByteArray(R"({"command": "IDF_HOME", "items": []},)").repeated(10) +
                        QByteArray(R"({"command": "IDF_HOME", "items": []}]})")}});
    const auto entries = UnpackMovie(good);
    ASSERT_TRUE(entries);
    QByteArray sceneJson;
    for (const MovieEntry& e : *entries)
        if (e.name == "scene.json") sceneJson = e.data;
    ASSERT_TRUE(MovieScene::FromJson(sceneJson, {}));
    const QByteArray badPicture =
        PackMovie({{QStringLiteral("scene.json"), sceneJson},
                   {QStringLiteral("logo.png"), QByteArray("not a png")}});
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) >> 3);

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated", good.left(good.size() / 2)},
        {"garbage", garbage},
        {"wrong version", wrongVersion},
        {"entry longer than the file", hugeEntry},
        {"broken json", brokenScene},
        {"eleven pages", elevenPages},
        {"unreadable picture", badPicture},
        {"no scene", PackMovie({})},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".bin");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(m_movie.LoadMovie(0, path)) << c.name;
    }
    EXPECT_FALSE(m_movie.LoadMovie(0, dir.filePath("missing.bin")));
    EXPECT_FALSE(m_movie.LoadMovie(1, QStringLiteral(MERVANE_MOVIE_FILE)));
    ASSERT_NE(m_movie.Scene(), nullptr);
    EXPECT_EQ(m_movie.Scene()->PageCommand(2), "IDF_SENDMMS");
}

// The native controls that are on screen with a page in a given movie state.
struct LayoutState {
    const char* name;
    int page;
    MovieVariables vars;
};

QList<QRect> NativeRects(const LayoutState& s) {
    const int type = s.vars.value("m_SMSType").toInt();
    int controlsPage = s.page;
    if (s.vars.value("m_InsertSMSMode") == "true" && (s.page == 2 || s.page == 3)) controlsPage = 7;
    if (s.vars.value("m_InsertMMSMode") == "true" && s.page == 2) controlsPage = 8;
    // The personalised SMS types show the template, the spreadsheet settings and the compiled
    // text or list instead of the plain editor.
    static const QList<int> personalised = {1038, 1043, 1044, 1045, 1046, 1091, 1047, 1080};
    QList<QRect> rects;
    for (const ControlSpec& c : MainWindowControls()) {
        if (c.page != controlsPage) continue;
        bool shown = c.shownWithPage;
        if (controlsPage == 3 && type != 0) {
            if (c.id == 1021) shown = false;
            if (personalised.contains(c.id) || (type == 3 && c.id == 1113)) shown = true;
        }
        if (shown) rects.append(ToQRect(c.rect));
    }
    return rects;
}

QList<LayoutState> AllStates(const MovieScene& scene) {
    QList<LayoutState> states;
    for (int page = 0; page < kPageCount; ++page) states.append({"page", page, scene.Defaults()});
    for (const char* type : {"1", "3"}) {
        MovieVariables v = scene.Defaults();
        v.insert("m_SMSType", type);
        states.append({"personalised type", 3, v});
    }
    for (int page : {2, 3}) {
        MovieVariables v = scene.Defaults();
        v.insert("m_InsertSMSMode", "true");
        states.append({"phrase insert", page, v});
    }
    MovieVariables v = scene.Defaults();
    v.insert("m_InsertMMSMode", "true");
    states.append({"material insert", 2, v});
    v.insert("IDF_STATUSREPORT", "true");
    states.append({"status report", 4, v});
    return states;
}

TEST_F(MovieTest, NothingOfTheMovieLiesUnderANativeControl) {
    const MovieScene& scene = *m_movie.Scene();
    const QRect stage(QPoint(0, 0), scene.Size());
    for (const LayoutState& s : AllStates(scene)) {
        const QList<QRect> natives = NativeRects(s);
        const auto items = scene.Items(s.page, s.vars);
        for (const MovieItem* item : items) {
            EXPECT_TRUE(stage.contains(item->rect)) << s.name << " page " << s.page;
            if (item->kind == MovieItemKind::Fill) continue;
            if (item->kind == MovieItemKind::Phone) {
                // The phone leaves its screen open for the frame text view.
                const QRect textView = ToQRect(FindControlSpec(1018)->rect);
                EXPECT_TRUE(item->screen.contains(textView));
                continue;
            }
            for (const QRect& n : natives) {
                EXPECT_FALSE(item->rect.intersects(n))
                    << s.name << " page " << s.page << ": item \"" << item->text.toStdString()
                    << item->command.toStdString() << "\" at " << item->rect.x() << ","
                    << item->rect.y() << " under control at " << n.x() << "," << n.y();
            }
        }
        // Two clickable items never share a pixel, so a click has one meaning.
        for (int a = 0; a < items.size(); ++a)
            for (int b = a + 1; b < items.size(); ++b)
                if (items[a]->Clickable() && items[b]->Clickable()) {
                    EXPECT_FALSE(items[a]->rect.intersects(items[b]->rect))
                        << s.name << " page " << s.page << ": " << items[a]->text.toStdString()
                        << " / " << items[b]->text.toStdString();
                }
    }
}

TEST_F(MovieTest, HeaderButtonsSitInTheAreaTheWindowLeavesToTheMovie) {
    const QRect area(690, 20, 110, 35);
    for (const char* command : {"IDF_SHOWMINIMIZED", "IDF_EXIT"}) {
        const MovieItem* item = Find(command);
        ASSERT_NE(item, nullptr) << command;
        EXPECT_TRUE(area.contains(item->rect)) << command;
    }
    // Nothing else clickable lies in the band the window drags by.
    for (const MovieItem* i : m_movie.Scene()->Items(0, Vars()))
        if (i->Clickable() && i->command != "IDF_SHOWMINIMIZED" && i->command != "IDF_EXIT") {
            EXPECT_GE(i->rect.top(), 66) << i->text.toStdString();
        }
}

TEST_F(MovieTest, EveryPageOffersItsCommands) {
    const struct {
        int page;
        std::vector<const char*> commands;
    } table[] = {
        {1,
         {"IDF_SMSACCOUNTVERIFY", "IDF_MMSACCOUNTVERIFY", "IDF_CHANGELOGINPWD", "IDF_SETPROXY",
          "IDF_SETSMSREPLY"}},
        {2, {"IDF_NEWFILE",        "IDF_OPENFILE",    "IDF_SAVEFILE",    "IDF_SAVEAS",
             "IDF_BROWSE",         "IDF_SENDFILE",    "IDF_ADDPICTURE",  "IDF_DELETEPICTURE",
             "IDF_ADDSOUND",       "IDF_DELETESOUND", "IDF_ADDTEXT",     "IDF_DELETETEXT",
             "IDF_INSERTTEXT",     "IDF_ADDPHONE",    "IDF_INSERTPHONE", "IDF_DELETEPHONE",
             "IDF_DELETEALLPHONE", "IDF_SETPICTURE",  "IDF_BROWSEUP",    "IDF_BROWSEDOWN",
             "IDF_INSERTFRAME",    "IDF_DELETEFRAME"}},
        {3,
         {"IDF_SENDFILE", "IDF_ADDPHONE", "IDF_INSERTPHONE", "IDF_DELETEPHONE",
          "IDF_DELETEALLPHONE", "IDF_INSERTTEXT", "IDF_SMSREPLYEXPORT"}},
        {4, {"IDF_STATUSREPORT"}},
        {7,
         {"IDF_ADDGROUP", "IDF_REMOVEGROUP", "IDF_RENAMEGROUP", "IDF_NEWPHRASE", "IDF_EDITPHRASE",
          "IDF_DELETEPHRASE", "IDF_SAVEPHRASE"}},
        {8,
         {"IDF_ADDGROUP", "IDF_REMOVEGROUP", "IDF_RENAMEGROUP", "IDF_NEWPHRASE", "IDF_EDITPHRASE",
          "IDF_DELETEPHRASE", "IDF_HOMEPAGE", "IDF_LASTPAGE", "IDF_LASTLINE", "IDF_NEXTLINE",
          "IDF_NEXTPAGE", "IDF_ENDPAGE"}},
        {9,
         {"IDF_ADDGROUP", "IDF_REMOVEGROUP", "IDF_RENAMEGROUP", "IDF_NEWPHRASE", "IDF_EDITPHRASE",
          "IDF_DELETEPHRASE", "IDF_SAVEPHRASE", "IDF_IMPORTPHRASE", "IDF_EXPORTPHRASE"}},
    };
    const MovieScene& scene = *m_movie.Scene();
    auto offers = [&](int page, const MovieVariables& vars, const QString& command) {
        for (const MovieItem* i : scene.Items(page, vars))
            if (i->kind == MovieItemKind::Button && i->command == command) return true;
        return false;
    };
    for (const auto& row : table)
        for (const char* command : row.commands)
            EXPECT_TRUE(offers(row.page, scene.Defaults(), command)) << row.page << " " << command;
    MovieVariables personal = scene.Defaults();
    personal.insert("m_SMSType", "1");
    for (const char* command : {"IDF_SMSSELECTEXCELFILE", "IDF_SMSBROWSEEXCELFILE", "IDF_SENDFILE"})
        EXPECT_TRUE(offers(3, personal, command)) << command;
    MovieVariables insertSms = scene.Defaults();
    insertSms.insert("m_InsertSMSMode", "true");
    for (int page : {2, 3})
        for (const char* command : {"IDF_INSERTSMS", "IDF_CANCELINSERTSMS"})
            EXPECT_TRUE(offers(page, insertSms, command)) << page << " " << command;
    EXPECT_FALSE(offers(3, scene.Defaults(), "IDF_INSERTSMS"));
    MovieVariables insertMms = scene.Defaults();
    insertMms.insert("m_InsertMMSMode", "true");
    for (const char* command : {"IDF_INSERTMMS", "IDF_CANCELINSERTMMS", "IDF_NEXTPAGE"})
        EXPECT_TRUE(offers(2, insertMms, command)) << command;
    EXPECT_FALSE(offers(2, insertMms, "IDF_SENDFILE"));
}

TEST_F(MovieTest, NavigationTabsSendTheirPageCommandAndSwitchThePage) {
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    int tabs = 0;
    for (int page : {2, 9, 11, 0, 3}) {
        const MovieItem* tab = nullptr;
        for (const MovieItem* i : m_movie.Scene()->Items(m_movie.CurrentPage(), Vars()))
            if (i->kind == MovieItemKind::Tab && i->page == page) tab = i;
        ASSERT_NE(tab, nullptr) << page;
        Click(tab->rect.center());
        ++tabs;
        ASSERT_EQ(spy.size(), tabs);
        EXPECT_EQ(spy.back().at(0).toString(), QString::fromLatin1(PageCommand(page)));
        EXPECT_EQ(spy.back().at(1).toString(), QString());
        EXPECT_EQ(m_movie.CurrentPage(), page);
    }
}

TEST_F(MovieTest, FrameThumbnailSendsItsZeroBasedIndex) {
    m_movie.SetVariable("m_ActivePage", "SENDMMS_PAGE");
    m_movie.SetVariable("SetActivePage", "true");
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    QList<const MovieItem*> frames;
    for (const MovieItem* i : m_movie.Scene()->Items(2, Vars()))
        if (i->kind == MovieItemKind::Frame) frames.append(i);
    ASSERT_EQ(frames.size(), 12);
    for (int index : {11, 0, 4}) {
        Click(frames[index]->rect.center());
        ASSERT_FALSE(spy.isEmpty());
        EXPECT_EQ(spy.back().at(0).toString(), "IDF_MANUALSELECTFRAME");
        EXPECT_EQ(spy.back().at(1).toString(), QString::number(index));
        EXPECT_EQ(m_movie.CurrentFrame(), index);
    }
}

TEST_F(MovieTest, ProgramSelectedFrameIsAnsweredAfterTheCallReturns) {
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    m_movie.SetVariable("NewFrameNo", "6");
    m_movie.SetVariable("SetFrameNo", "true");
    EXPECT_EQ(m_movie.CurrentFrame(), 6);
    EXPECT_TRUE(spy.isEmpty());  // never inside the program's own handler
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0].at(0).toString(), "IDF_AUTOSELECTFRAME");
    EXPECT_EQ(spy[0].at(1).toString(), "6");
}

TEST_F(MovieTest, MaterialPlacesSendTheirOneBasedPlaceWhenFilled) {
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    m_movie.SetVariable("m_ActivePage", "SENDMMS_PAGE");
    m_movie.SetVariable("SetActivePage", "true");
    m_movie.SetVariable("m_InsertMMSMode", "true");
    m_movie.SetVariable("ThrumbImageFile3", "/nowhere/0003.jpg");
    QList<const MovieItem*> places;
    for (const MovieItem* i : m_movie.Scene()->Items(2, Vars()))
        if (i->kind == MovieItemKind::Thumb) places.append(i);
    ASSERT_EQ(places.size(), 15);
    Click(places[3]->rect.center());  // empty place
    EXPECT_TRUE(spy.isEmpty());
    Click(places[2]->rect.center());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0].at(0).toString(), "IDF_SELECTTHRUMBIMAGEFILE");
    EXPECT_EQ(spy[0].at(1).toString(), "3");

    // Inserting closes the library over the MMS page.
    const MovieItem* insert = Find("IDF_INSERTMMS");
    ASSERT_NE(insert, nullptr);
    Click(insert->rect.center());
    EXPECT_EQ(spy.back().at(0).toString(), "IDF_INSERTMMS");
    EXPECT_EQ(m_movie.Variable("m_InsertMMSMode"), "false");
    EXPECT_NE(Find("IDF_SENDFILE"), nullptr);
}

TEST_F(MovieTest, SetActivePageSwitchesToTheNamedSendPage) {
    const struct {
        const char* active;
        const char* set;
        int page;
    } cases[] = {
        {"SENDSMS_PAGE", "false", 0},  // only "true" switches
        {"SENDSMS_PAGE", "true", 3},
        {"SENDMMS_PAGE", "true", 2},
        {"NO_SUCH_PAGE", "true", 2},
    };
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    for (const auto& c : cases) {
        m_movie.SetVariable("m_ActivePage", c.active);
        m_movie.SetVariable("SetActivePage", c.set);
        EXPECT_EQ(m_movie.CurrentPage(), c.page) << c.active << " " << c.set;
    }
    EXPECT_TRUE(spy.isEmpty());  // the program switched its own page already
}

TEST_F(MovieTest, RightButtonIsSwallowedAndEmptyPlacesPassTheClickOn) {
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    const MovieItem* tab = Find("IDF_SENDSMS");
    ASSERT_NE(tab, nullptr);
    const QPointF pos = tab->rect.center();

    QMouseEvent right(QEvent::MouseButtonPress, pos, m_movie.mapToGlobal(pos), Qt::RightButton,
                      Qt::RightButton, {});
    right.setAccepted(false);
    QApplication::sendEvent(&m_movie, &right);
    EXPECT_TRUE(right.isAccepted());
    Click(tab->rect.center(), Qt::RightButton);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(m_movie.CurrentPage(), 0);

    // A press on the bare header band is left to the window, which drags by it.
    const QPointF band(300, 30);
    QMouseEvent left(QEvent::MouseButtonPress, band, m_movie.mapToGlobal(band), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&m_movie, &left);
    EXPECT_FALSE(left.isAccepted());
}

TEST_F(MovieTest, StatusReportExportIsEnabledOnlyWhenTheSettingSaysSo) {
    m_movie.SetVariable("m_ActivePage", "SENDSMS_PAGE");
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    Click(Find("IDF_STATUSINFO")->rect.center());
    ASSERT_EQ(m_movie.CurrentPage(), 4);
    const MovieItem* button = Find("IDF_STATUSREPORT");
    ASSERT_NE(button, nullptr);
    spy.clear();
    Click(button->rect.center());
    EXPECT_TRUE(spy.isEmpty());
    m_movie.SetVariable("IDF_STATUSREPORT", "true");
    Click(button->rect.center());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0].at(0).toString(), "IDF_STATUSREPORT");
}

TEST_F(MovieTest, PhraseInsertModeReplacesTheSendPageUntilLeft) {
    m_movie.SetVariable("m_ActivePage", "SENDSMS_PAGE");
    m_movie.SetVariable("SetActivePage", "true");
    m_movie.SetVariable("m_InsertSMSMode", "true");
    EXPECT_EQ(Find("IDF_SENDFILE"), nullptr);
    const MovieItem* cancel = Find("IDF_CANCELINSERTSMS");
    ASSERT_NE(cancel, nullptr);
    QSignalSpy spy(&m_movie, &CShockwaveFlash::FSCommand);
    Click(cancel->rect.center());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0].at(0).toString(), "IDF_CANCELINSERTSMS");
    EXPECT_EQ(m_movie.CurrentPage(), 3);
    EXPECT_NE(Find("IDF_SENDFILE"), nullptr);

    // Going to another page by the navigation also ends the mode.
    m_movie.SetVariable("m_InsertSMSMode", "true");
    Click(Find("IDF_HOME")->rect.center());
    EXPECT_EQ(m_movie.Variable("m_InsertSMSMode"), "false");
}

}  // namespace
}  // namespace mervane
