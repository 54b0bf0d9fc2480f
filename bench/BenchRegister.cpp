/*
 * Builds a register of generated assets on SQLite or PostgreSQL and measures the bare database
 * work that the benchmarks compare with. BenchDatabase::open creates or reuses a database and,
 * when its row count differs, fills it with cards from Generator, which draws from a fixed seed;
 * the destructor closes the connection and removes what is not to be kept. FillTable and
 * KeepOrFill load other tables in the same way, with the audit trail's bulk mode on inside the
 * transaction. The scans, counts and plans then go through a DataServices that the caller has set
 * up on the open database.
 */
#include "BenchRegister.h"

#include "AssetCard.h"
#include "AssetSearchIndex.h"

#include "AuditChain.h"
#include "DataServices.h"
#include "DbConnection.h"
#include "RowVersion.h"
#include "SchemaManager.h"
#include "SchemaModel.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>
#include <cstdio>
#include <random>

namespace Bench {

namespace {

// The one connection name that open(), db() and the destructor share, so the lifetimes of two
// opened BenchDatabase objects must not overlap.
const QString Connection = QStringLiteral("bench");

// An asset kind: its name, how often it occurs (per mille, roughly) and its category.
struct Kind
{
    const char* name;
    // Only the share of the sum of all weights counts, so the numbers need not add up to 1000.
    int weight;
    // Index into tops(); second is the index into that entry's list. Neither is checked, so a
    // category inserted or moved there means renumbering the kinds.
    int top;
    int second;
};

// Top-level categories and the ones under them; every second-level category has the same
// third level below it, which makes 8 + 35 + 350 paths.
struct Top
{
    const char* name;
    QStringList below;
};

// Built on the first call and shared from then on. The positions are what Kind refers to, so new
// entries belong at the end of their list.
const QList<Top>& tops()
{
    static const QList<Top> t = {
        {"电子设备", {"计算机", "网络设备", "通信设备", "办公电子", "安防设备", "音视频设备"}},
        {"办公设备", {"打印复印", "投影会议", "装订碎纸", "电话传真"}},
        {"家具用具", {"办公桌椅", "柜架", "会议家具", "生活家具"}},
        {"运输工具", {"汽车", "叉车", "电动车"}},
        {"机器设备", {"机床", "动力设备", "起重设备", "焊接设备", "泵阀", "空压设备"}},
        {"仪器仪表", {"电子测量", "理化分析", "计量器具"}},
        {"房屋建筑", {"办公用房", "生产用房", "仓库", "附属设施", "构筑物"}},
        {"专用设备", {"医疗设备", "实验设备", "环保设备", "厨房设备"}},
    };
    return t;
}

const QStringList& thirdLevel()
{
    static const QStringList t
        = {"通用型", "专用型", "大型", "中型", "小型", "便携式", "固定式", "进口", "国产", "其他"};
    return t;
}

// "电脑" is in about a fifth of the names, "投影" in about one in a hundred: the two quick
// searches of the register benchmark.
const Kind Kinds[] = {
    {"台式电脑", 90, 0, 0},
    {"笔记本电脑", 70, 0, 0},
    {"平板电脑", 15, 0, 0},
    {"服务器", 15, 0, 0},
    {"显示器", 40, 0, 0},
    {"交换机", 20, 0, 1},
    {"路由器", 15, 0, 1},
    {"防火墙", 5, 0, 1},
    {"对讲机", 10, 0, 2},
    {"UPS电源", 10, 0, 3},
    {"碎纸机", 10, 0, 3},
    {"摄像头", 20, 0, 4},
    {"监控主机", 10, 0, 4},
    {"门禁机", 5, 0, 4},
    {"音响", 10, 0, 5},
    {"电视机", 10, 0, 5},
    {"激光打印机", 40, 1, 0},
    {"复印机", 25, 1, 0},
    {"扫描仪", 15, 1, 0},
    {"投影仪", 10, 1, 1},
    {"电子白板", 5, 1, 1},
    {"装订机", 5, 1, 2},
    {"电话机", 20, 1, 3},
    {"传真机", 10, 1, 3},
    {"办公桌", 60, 2, 0},
    {"电脑桌", 20, 2, 0},
    {"电脑椅", 10, 2, 0},
    {"办公椅", 40, 2, 0},
    {"文件柜", 50, 2, 1},
    {"档案柜", 20, 2, 1},
    {"保险柜", 10, 2, 1},
    {"书架", 25, 2, 1},
    {"会议桌", 20, 2, 2},
    {"沙发", 20, 2, 2},
    {"冰箱", 10, 2, 3},
    {"饮水机", 15, 2, 3},
    {"空调", 40, 2, 3},
    {"微波炉", 5, 2, 3},
    {"小轿车", 10, 3, 0},
    {"货车", 10, 3, 0},
    {"客车", 5, 3, 0},
    {"叉车", 10, 3, 1},
    {"电动自行车", 5, 3, 2},
    {"数控机床", 20, 4, 0},
    {"车床", 15, 4, 0},
    {"铣床", 10, 4, 0},
    {"钻床", 10, 4, 0},
    {"电动机", 30, 4, 1},
    {"变压器", 10, 4, 1},
    {"发电机", 5, 4, 1},
    {"行车", 5, 4, 2},
    {"焊机", 10, 4, 3},
    {"水泵", 15, 4, 4},
    {"空压机", 10, 4, 5},
    {"示波器", 10, 5, 0},
    {"万用表", 10, 5, 0},
    {"测试仪", 15, 5, 0},
    {"天平", 5, 5, 1},
    {"分光光度计", 5, 5, 1},
    {"卡尺", 5, 5, 2},
    {"办公楼", 2, 6, 0},
    {"厂房", 2, 6, 1},
    {"仓库", 2, 6, 2},
    {"围墙", 2, 6, 3},
    {"水塔", 1, 6, 4},
    {"心电图机", 3, 7, 0},
    {"恒温箱", 5, 7, 1},
    {"净化器", 5, 7, 2},
    {"消毒柜", 5, 7, 3},
};

const QStringList Departments = {"财务部", "人事部", "办公室", "技术部", "生产一车间", "生产二车间",
    "生产三车间", "销售部", "采购部", "仓储部", "后勤部", "研发中心", "质检部", "信息中心", "法务部",
    "市场部", "客服部", "行政部", "物流部", "审计部", "工会", "安全环保部", "设备动力部", "党群工作部"};

// Joins the names down to the level asked for; -1 leaves a level out. (0, 0, 3) gives
// \\电子设备\计算机\中型 and (0, 0, -1) stops at 计算机. A third level needs a second one, or the path would
// skip a level.
QString categoryPath(int top, int second, int third)
{
    QString path = QStringLiteral("\\\\") + QString::fromUtf8(tops()[top].name);
    if (second >= 0)
        path += QLatin1Char('\\') + tops()[top].below[second];
    if (third >= 0)
        path += QLatin1Char('\\') + thirdLevel()[third];
    return path;
}

// Makes one card per call. All picks advance one random sequence, so adding, removing or moving a
// pick changes every card that follows.
class Generator : Dice
{
public:
    Generator()
        : Dice(20120301)
    {
        // Running sums of the weights, for pickKind: 90, 70 and 15 become 90, 160 and 175.
        int total = 0;
        for (const Kind& k : Kinds)
            m_cumulative.push_back(total += k.weight);
    }

    // F_ID and F_mainID are given, so the cards need no second pass to link them.
    QVariantList row(int id)
    {
        static const QStringList brands = {"联想", "惠普", "戴尔", "华为", "海尔", "格力", "美的", "佳能",
            "爱普生", "西门子", "施耐德", "东芝", "松下", "三星", "飞利浦", "得力", "齐心", "理光", "大华",
            "海康威视", "浪潮", "方正", "长城", "TP-LINK", "H3C"};
        static const QStringList companies = {"有限公司", "股份有限公司", "科技有限公司", "（中国）有限公司"};
        // Repeated entries set the odds: six of these ten are 在用, so about 60 % of the cards are
        // in use.
        static const QStringList states
            = {"在用", "在用", "在用", "在用", "在用", "在用", "闲置", "维修", "借出", "封存"};
        static const QStringList addTypes = {"购入", "购入", "购入", "购入", "自建", "调入", "捐赠", "盘盈"};
        static const QStringList methods = {"平均年限法", "平均年限法", "年数总和法", "双倍余额递减法"};
        static const QStringList units = {"台", "套", "辆", "张", "个", "把", "组"};
        const Kind& kind = pickKind();
        const QString brand = brands[pick(brands.size())];
        // Half of the names begin with the brand, and a quarter end in a letter from A to F and a
        // number from 1 to 20, as in 联想服务器B7.
        const QString name = (pick(2) == 0 ? brand : QString()) + QString::fromUtf8(kind.name)
            + (pick(4) == 0 ? QStringLiteral("%1%2").arg(QChar(u'A' + pick(6))).arg(1 + pick(20))
                            : QString());
        // Most cards sit in a third-level category, some in the second level.
        const int third = pick(8) == 0 ? -1 : pick(int(thirdLevel().size()));
        QString spec;
        switch (pick(5)) {
        case 0:
            spec = QStringLiteral("%1型").arg(100 + pick(900));
            break;
        case 1:
            spec = QStringLiteral("XH-%1").arg(pick(5000));
            break;
        case 2:
            spec = QStringLiteral("%1×%2×%3").arg(600 + pick(1400)).arg(400 + pick(600)).arg(700 + pick(300));
            break;
        case 3:
            spec = QStringLiteral("%1KW").arg(1 + pick(200));
            break;
        default:
            spec = QStringLiteral("%1-%2").arg(brand).arg(1000 + pick(9000));
            break;
        }
        const QString user = person();
        // About one card in 25 is disposed of. The list statement leaves these out, so a register
        // of 1,000,000 cards lists roughly 960,000.
        const bool disposed = pick(25) == 0;
        // Counted from a fixed day and not from today, so the cards do not depend on the day of
        // the run; the latest purchase falls on 2023-04-09.
        const QDate buy = QDate(2000, 1, 1).addDays(pick(8500));
        // From 100.0 to 200,099.9 in steps of 0.1.
        const double price = 100 + pick(2000000) / 10.0;
        // Four cards in five stand for a single piece, the others for 1 to 20.
        const int amount = 1 + (pick(5) == 0 ? pick(20) : 0);
        const QVariant placeholder = QStringLiteral("1900-08-14");
        // The values follow InsertColumns one for one, 29 in all. A braced list is evaluated from
        // left to right, so the picks in it come in column order. Card 42 gets the code
        // ZC00000042; a price of 500 and an amount of 2 give an original value of 1000, and a pick
        // of 25 then gives an end value of 250.
        return {id, id, QStringLiteral("ZC%1").arg(id, 8, 10, QLatin1Char('0')), name,
            categoryPath(kind.top, kind.second, third), spec, brand + companies[pick(companies.size())],
            QStringLiteral("%1").arg(10000000 + pick(89999999)),
            pick(4) == 0 ? QStringLiteral("CPU i%1/内存%2G/硬盘%3G")
                               .arg(3 + 2 * pick(3))
                               .arg(4 << pick(3))
                               .arg(256 << pick(3))
                         : QString(),
            pick(20) == 0 ? placeholder : QVariant(buy.addDays(-pick(400)).toString(Qt::ISODate)),
            Departments[pick(Departments.size())], states[pick(states.size())],
            pick(3) == 0 ? QStringLiteral("仓库%1").arg(1 + pick(6))
                         : QStringLiteral("%1号楼%2室").arg(1 + pick(9)).arg(100 + pick(400)),
            user, double(amount), units[pick(units.size())], price, addTypes[pick(addTypes.size())],
            buy.toString(Qt::ISODate), buy.addDays(pick(60)).toString(Qt::ISODate), price * amount,
            5 + pick(16), price * amount * (pick(100) / 100.0), methods[pick(methods.size())], 5,
            pick(3) == 0 ? QStringLiteral("备注%1").arg(pick(1000)) : QString(), disposed ? 1 : 0,
            disposed ? QVariant(buy.addDays(2000 + pick(2000)).toString(Qt::ISODate)) : QVariant(),
            disposed ? QVariant(QStringLiteral("报废")) : QVariant()};
    }

private:
    // Takes the first kind whose running sum lies above the number drawn: with sums of 90, 160 and
    // 175, a 120 gives the second kind and a 90 does too. The number is below the last sum, so the
    // loop ends inside the table.
    const Kind& pickKind()
    {
        const int x = pick(m_cumulative.back());
        size_t i = 0;
        while (m_cumulative[i] <= x)
            ++i;
        return Kinds[i];
    }

    std::vector<int> m_cumulative;
};

// The order is that of the values in Generator::row, which are bound by position; a column added
// here needs its value at the same place there.
const QStringList InsertColumns = {"F_ID", "F_mainID", "F_code", "F_name", "F_type", "F_spec", "F_factory",
    "F_GBcode", "F_memo1", "F_buildDate", "F_useDept", "F_useState", "F_Address", "F_user", "F_amount",
    "F_unit", "F_price", "F_addtype", "F_buyDate", "F_begDate", "F_OriginValue", "F_UseYears", "F_EndValue",
    "F_Method", "F_Rate", "F_memo2", "F_delFlag", "F_delDate", "F_delType"};

// -1 when the query fails, for example without the table, which never equals a wanted number of
// rows.
int countRows(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from t_assets")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// The very list the generator picks from, so a filter by one of these names can find cards.
QStringList RegisterTexts::departments()
{
    return Departments;
}

// Every path of the three levels, each parent before its children: 8 + 35 + 350 = 393 texts,
// spelled by the same categoryPath as those on the cards.
QStringList RegisterTexts::categories()
{
    QStringList out;
    for (int t = 0; t < tops().size(); ++t) {
        out << categoryPath(t, -1, -1);
        for (int s = 0; s < tops()[t].below.size(); ++s) {
            out << categoryPath(t, s, -1);
            for (int k = 0; k < thirdLevel().size(); ++k)
                out << categoryPath(t, s, k);
        }
    }
    return out;
}

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

namespace {

// Reads one figure from the process status that Linux provides. A line such as "VmRSS:   1234 kB"
// loses its key and the blanks around it, and the part before the next space, 1234, is the result;
// -1 when the file or the key is missing.
long statusKb(const QByteArray& key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

// The highest resident memory since the process started or since the last resetPeak() that worked.
long peakKb()
{
    return statusKb("VmHWM:");
}

long currentKb()
{
    return statusKb("VmRSS:");
}

// Writing 5 here makes Linux set the peak back to the present resident size, so that peakKb()
// covers one phase only. Where the file cannot be opened nothing happens, and the peak stays that
// of the whole process.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Only works out the settings; nothing is created or connected before open(). The row count is
// part of the database name, so kept registers of different sizes lie side by side.
BenchDatabase::BenchDatabase(Engine engine, int rows, const QString& dir, bool keep)
    : m_engine(engine)
    , m_rows(rows)
    , m_dir(dir)
    , m_keep(keep)
{
    m_base = dir.isEmpty() ? m_tmp.path() : dir;
    m_settings.engine = engine;
    if (engine == Engine::SQLite) {
        m_settings.database = QStringLiteral("bench%1").arg(rows);
    } else {
        // The variable holds HOST or HOST:PORT: dbhost:5433 is taken apart at the colon, and
        // dbhost alone gets port 5432. When it is unset the server stays empty, which open() takes
        // as a reason to skip.
        const QStringList hp = qEnvironmentVariable("QUORVEX_TEST_PG").split(QLatin1Char(':'));
        m_settings.server = hp.value(0);
        m_settings.port = hp.value(1, QStringLiteral("5432")).toInt();
        m_settings.user = qEnvironmentVariable("QUORVEX_TEST_PG_USER", QStringLiteral("sa"));
        m_settings.password = qEnvironmentVariable("QUORVEX_TEST_PG_PASSWORD");
        m_settings.database = QStringLiteral("qx_bench_%1").arg(rows);
    }
}

QSqlDatabase BenchDatabase::db() const
{
    // With false, Qt hands out the connection as it is and does not try to open it by itself.
    return QSqlDatabase::database(Connection, false);
}

// False means skipped or failed, and skipped() tells which. The benchmarks return skipped() at
// that point, so a PostgreSQL server that was not named does not fail the run.
bool BenchDatabase::open()
{
    if (m_engine == Engine::PostgreSQL && m_settings.server.isEmpty()) {
        std::printf("PostgreSQL: skipped, QUORVEX_TEST_PG names no server\n");
        m_skipped = true;
        return false;
    }
    QString error;
    if (!DbConnection::createDatabase(m_settings, m_base, &error)
        || !DbConnection::open(m_settings, m_base, Connection, DbConnection::Need::Server, &error)) {
        std::printf("%s: cannot open: %s\n", engineName(), qPrintable(error));
        return false;
    }
    // Set as soon as there is a connection, before the upgrade and the filling, so that the
    // destructor also cleans up after one of those has failed.
    m_opened = true;
    SchemaManager schema(db(), dialect());
    // Only the number of rows is compared: after a change to the generator, a kept database goes
    // on with its old cards until it is deleted.
    if (schema.version() >= 0 && countRows(db()) == m_rows) {
        // A register kept from an earlier run; the upgrade adds what a newer schema has.
        if (!schema.upgrade(&error)) {
            std::printf("%s: cannot upgrade: %s\n", engineName(), qPrintable(error));
            return false;
        }
        return true;
    }
    // The upgrade comes first because it makes the tables that fill() writes to.
    if (!schema.upgrade(&error) || !fill(&error)) {
        std::printf("%s: cannot fill: %s\n", engineName(), qPrintable(error));
        return false;
    }
    return true;
}

// Multi-row inserts prepared once, in one transaction. The trigram indexes are dropped first
// and built again by the schema's own upgrade afterwards: maintaining eight GIN indexes row by
// row would make the filling of a million cards many times slower than building them once.
bool BenchDatabase::fill(QString* error)
{
    QSqlDatabase db = this->db();
    const Dialect d = dialect();
    QSqlQuery q(db);
    // Clears a register of another size, since the new cards take the IDs from 1 again and would
    // collide with the old ones.
    q.exec(QStringLiteral("delete from t_assets"));
    for (const SchemaIndex& i : SchemaModel::builtin().indexes())
        if (i.trigram && i.existsOn(d))
            q.exec(QStringLiteral("drop index if exists ") + i.name());
    if (d.isSQLite())
        for (const QString& sql : AssetSearchIndex::DropSql())
            q.exec(sql);

    // Progress goes to stderr, which leaves the figures on stdout readable when they are
    // redirected.
    std::fprintf(stderr, "%s: generating %d assets\n", engineName(), m_rows);
    // 200 rows of 29 columns make 5800 parameters in one statement. Both engines limit that
    // number, so a larger batch or more columns must stay below the limit.
    constexpr int Batch = 200;
    const QString one
        = QLatin1Char('(') + QStringList(InsertColumns.size(), QStringLiteral("?")).join(',') + ')';
    // The insert for n rows: one group of question marks for each row, joined by commas.
    auto statement = [&](int n) {
        return QStringLiteral("insert into t_assets (%1) values ").arg(InsertColumns.join(','))
            + QStringList(n, one).join(',');
    };
    Generator gen;
    QElapsedTimer t;
    t.start();
    // A generated register is no operator's work: the audit trail stays out of it.
    if (!db.transaction() || !AuditChain::setBulk(db, true, error)) {
        // Keeps the message that setBulk left, if there is one, and otherwise takes the
        // connection's own; error must therefore not be null.
        if (error->isEmpty())
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery full(db);
    full.prepare(statement(Batch));
    // The last batch may be shorter and then gets a statement of its own: 450 rows go in as 200,
    // 200 and 50. The full statement is prepared once and bound anew for each batch.
    for (int done = 0; done < m_rows;) {
        const int n = qMin(Batch, m_rows - done);
        QSqlQuery partial(db);
        QSqlQuery& ins = n == Batch ? full : partial;
        if (n != Batch)
            ins.prepare(statement(n));
        // The position runs on across all rows of the batch, as the question marks do: the second
        // row begins at 29. The cards are numbered from 1 to m_rows without gaps.
        int p = 0;
        for (int r = 0; r < n; ++r)
            for (const QVariant& v : gen.row(done + r + 1))
                ins.bindValue(p++, d.bindable(v));
        if (!ins.exec()) {
            *error = ins.lastError().text();
            db.rollback();
            return false;
        }
        done += n;
        if (done % 100000 == 0)
            std::fprintf(stderr, "  %d rows (%.0f s)\n", done, seconds(t));
    }
    // The identity goes on after the given keys, as if the program had numbered the cards.
    if (d.isPostgres()
        && !q.exec(QStringLiteral("select setval(pg_get_serial_sequence('t_assets', 'f_id'), "
                                  "(select max(F_ID) from t_assets))"))) {
        *error = q.lastError().text();
        db.rollback();
        return false;
    }
    // Bulk mode ends inside the same transaction, before the commit, so the rows and the end of
    // the mode become visible together.
    if (!AuditChain::setBulk(db, false, error) || !db.commit()) {
        if (error->isEmpty())
            *error = db.lastError().text();
        return false;
    }
    std::fprintf(stderr, "  filled %d rows in %.1f s\n", m_rows, seconds(t));
    t.restart();
    // With the rows in place, the upgrade finds the dropped indexes missing and builds each in one
    // go.
    SchemaManager schema(db, d);
    if (!schema.upgrade(error))
        return false;
    std::fprintf(stderr, "  indexes built by the schema upgrade in %.1f s\n", seconds(t));
    t.restart();
    // Refreshes the planner's statistics, without which the plans could rest on an empty table.
    // PostgreSQL refuses to vacuum inside a transaction, so this has to follow the commit; the
    // vacuum also lets index-only scans skip the table's pages.
    q.exec(d.isPostgres() ? QStringLiteral("vacuum analyze t_assets") : QStringLiteral("analyze"));
    std::fprintf(stderr, "  analyzed in %.1f s\n", seconds(t));
    return true;
}

BenchDatabase::~BenchDatabase()
{
    if (!m_opened)
        return;
    // PostgreSQL does not drop a database that still has sessions, so the benchmark's own
    // connection has to be closed first.
    DbConnection::close(Connection);
    if (m_engine == Engine::PostgreSQL && !m_keep) {
        // A session cannot drop the database it is connected to, so this one goes to the server's
        // postgres database with the same login.
        ConnectionSettings admin = m_settings;
        admin.database = QStringLiteral("postgres");
        QString error;
        if (DbConnection::open(admin, m_base, Connection, DbConnection::Need::Server, &error)) {
            QSqlQuery q(QSqlDatabase::database(Connection));
            q.exec(QStringLiteral("drop database if exists %1").arg(m_settings.database));
        }
        DbConnection::close(Connection);
    }
    // With --dir the SQLite file stays, whether --keep is given or not; that option decides about
    // PostgreSQL alone.
    if (m_engine == Engine::SQLite && m_dir.isEmpty())
        QFile::remove(m_settings.sqliteFile(m_base));
}

} // namespace Bench

// ForEachEngine and the backup benchmark read these options back by name, so a new name has to be
// changed there too. Without --dir its value is empty, which selects a temporary folder.
void Bench::AddDatabaseOptions(QCommandLineParser& parser)
{
    parser.addHelpOption();
    parser.addOption({"engine", "sqlite, postgres or both.", "ENGINE", "both"});
    parser.addOption({"dir", "Folder that keeps the SQLite files between runs.", "FOLDER"});
    parser.addOption({"keep", "Keep the PostgreSQL databases for the next run."});
}

namespace Bench {

// The cards not disposed of, written in the program's own SQL: PostgreSQL has no isNull with two
// arguments, so the text must be translated before it reaches the engine, as Plan does.
const RowQuery ListQuery {QStringLiteral("select * from t_Assets where (1=1) and isNull(F_delFlag,0) = 0"),
    {}, QStringLiteral("F_ID"), {{QStringLiteral("F_ID")}}};

// The first scan only fills the caches and its time is dropped; of 2.4, 1.9 and 2.0 s the result
// is 1.9. A failed second or third scan makes it -1, the smaller value.
double WarmBareScan(DataServices& dm, int* rows)
{
    BareScan(dm, rows);
    return qMin(BareScan(dm, rows), BareScan(dm, rows));
}

double BareScan(DataServices& dm, int* rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(dm.database());
    // Has to be set before the statement runs; it spares Qt from keeping rows that were already
    // read.
    q.setForwardOnly(true);
    if (!dm.run(q, ListQuery.statement(), {}))
        return -1;
    const int n = q.record().count();
    int count = 0;
    // Looking at every value makes the driver convert it, as a real reader would, and the sum
    // gives the reads a use.
    qint64 touched = 0;
    while (q.next()) {
        for (int f = 0; f < n; ++f)
            touched += q.value(f).isNull() ? 0 : 1;
        ++count;
    }
    if (rows)
        *rows = count;
    return touched >= 0 ? seconds(t) : -1;
}

// The best time of counting the rows of rq, with the given columns summed in the same pass:
// F_price in sums gives select count(*), sum(F_price) over the list's statement. Returns -1 as
// soon as one run fails; rows must not be null, unlike in BareScan.
double CountFloor(DataServices& dm, const RowQuery& rq, int* rows, const QStringList& sums)
{
    QString columns = QStringLiteral("count(*)");
    for (const QString& f : sums)
        columns += QStringLiteral(", sum(%1)").arg(f);
    double best = -1;
    // One turn more than ListRepeats, because the first is not counted.
    for (int i = 0; i <= ListRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(dm.database());
        if (!dm.run(q,
                QStringLiteral("select ") + columns + QStringLiteral(" from (") + rq.sql
                    + QStringLiteral(") q"),
                rq.params)
            || !q.next())
            return -1;
        *rows = q.value(0).toInt();
        const double s = seconds(t);
        if (i > 0 && (best < 0 || s < best)) // the first run warms the caches
            best = s;
    }
    return best;
}

// Replaces the contents of a table with generated rows. The delete is part of the transaction, so
// a failed insert brings the old rows back. row is called exactly once for each row and in order,
// so it may carry state from one to the next, as the audit trail's hash chain does. batch times
// the number of columns must stay within the engine's limit on parameters.
bool FillTable(QSqlDatabase db, const Dialect& d, const QString& table, const QStringList& columns, int rows,
    int batch, const std::function<QVariantList()>& row)
{
    QSqlQuery q(db);
    std::fprintf(stderr, "generating %d rows of %s\n", rows, qPrintable(table));
    const QString one = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(',') + ')';
    auto statement = [&](int n) {
        return QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(','))
            + QStringList(n, one).join(',');
    };
    QElapsedTimer t;
    t.start();
    // Generated rows are no operator's work: the audit trail stays out of them.
    if (!db.transaction() || !AuditChain::setBulk(db, true)
        || !q.exec(QStringLiteral("delete from ") + table))
        return false;
    QSqlQuery full(db);
    full.prepare(statement(batch));
    for (int done = 0; done < rows;) {
        const int n = qMin(batch, rows - done);
        QSqlQuery partial(db);
        QSqlQuery& ins = n == batch ? full : partial;
        if (n != batch)
            ins.prepare(statement(n));
        int p = 0;
        for (int r = 0; r < n; ++r)
            for (const QVariant& v : row())
                ins.bindValue(p++, d.bindable(v));
        if (!ins.exec()) {
            std::printf("cannot fill %s: %s\n", qPrintable(table), qPrintable(ins.lastError().text()));
            db.rollback();
            return false;
        }
        done += n;
        if (done % 200000 == 0)
            std::fprintf(stderr, "  %d rows (%.0f s)\n", done, seconds(t));
    }
    // The mode is switched off before the commit, as in BenchDatabase::fill.
    if (!AuditChain::setBulk(db, false) || !db.commit())
        return false;
    q.exec(d.isPostgres() ? QStringLiteral("vacuum analyze ") + table : QStringLiteral("analyze"));
    std::fprintf(stderr, "  filled and analyzed in %.1f s\n", seconds(t));
    return true;
}

// When the count already matches, row is never called; a caller can tell a kept table by its own
// untouched state, as the audit benchmark does with its sequence number.
bool KeepOrFill(QSqlDatabase db, const Dialect& d, const QString& table, const QStringList& columns, int rows,
    int batch, const std::function<QVariantList()>& row)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select count(*) from ") + table) && q.next() && q.value(0).toInt() == rows)
        return true;
    // Ends the select, so that no open read is left on the table when the filling starts.
    q.finish();
    return FillTable(db, d, table, columns, rows, batch, row);
}

// A surname and a given name, in half of the cases with a second given name after it: 王伟 or 王伟明.
QString Dice::person()
{
    static const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐",
        "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
    static const QStringList given = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
        "杰", "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英"};
    return surnames[pick(surnames.size())] + given[pick(given.size())]
        + (pick(2) == 0 ? given[pick(given.size())] : QString());
}

// The engine's plan for the statement as indented text, or the error's text when it cannot be
// explained. The statement is only planned, not run.
QString Plan(DataServices& dm, const RowQuery& rq)
{
    QString sql = dm.dialect().translate(rq.statement());
    QStringList names = rq.params.keys();
    // Longer names are replaced first: otherwise :id would also match the start of :idMax and
    // spoil it.
    std::sort(
        names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Values become quoted text with their quotes doubled, so O'Neil is written as 'O''Neil'.
    for (const QString& name : names)
        sql.replace(':' + name, '\'' + rq.params.value(name).toString().replace('\'', "''") + '\'');
    QSqlQuery q(dm.database());
    if (!q.exec((dm.dialect().isPostgres() ? "explain " : "explain query plan ") + sql))
        return q.lastError().text();
    QString out;
    // The readable part is in the last column on both engines: SQLite puts numbers before it, and
    // PostgreSQL has just the one column.
    while (q.next())
        out += QStringLiteral("    ") + q.value(q.record().count() - 1).toString() + '\n';
    return out;
}

// The run stands before && ok, so the second engine is measured even after the first has failed,
// and one failure makes the whole result false.
bool ForEachEngine(
    const QCommandLineParser& parser, const std::function<bool(Engine, const QString& dir, bool keep)>& run)
{
    const QString engine = parser.value("engine");
    const QString dir = parser.value("dir");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    bool ok = true;
    if (engine == "sqlite" || engine == "both")
        ok = run(Engine::SQLite, dir, parser.isSet("keep")) && ok;
    if (engine == "postgres" || engine == "both")
        ok = run(Engine::PostgreSQL, dir, parser.isSet("keep")) && ok;
    return ok;
}

} // namespace Bench

// Goes the way of an editor: reads the card, changes it and saves it with the row version it saw.
// False when the card does not exist or is not saved.
bool Bench::SaveRenamedCard(DataServices& dm, int id, int round, int save, const QDate& today)
{
    QSqlQuery q(dm.database());
    dm.run(q, QStringLiteral("select * from t_assets where F_ID = :id"), {{QStringLiteral("id"), id}});
    if (!q.next())
        return false;
    AssetCard c = LoadAssetCard(q.record(), today);
    // Taken before finish(), after which the query no longer has a current row to read from.
    const RowRef seen
        = RowRef::fromFields(q.value(QStringLiteral("F_ID")), q.value(QStringLiteral("F_rowver")));
    q.finish();
    // Round and save number together make a new name each time, so every save has a change to
    // write; the model repeats after seven, save 9 giving 规格 2.
    c.name = QStringLiteral("资产 %1-%2").arg(round).arg(save);
    c.spec = QStringLiteral("规格 %1").arg(save % 7);
    return SaveAssetCard(dm, c, seen, QStringLiteral("bench"), today).saved();
}

// Runs one statement and prints the first 120 characters of a failed one with the driver's
// message, so callers only need to pass the false on.
bool Bench::exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    std::printf("  FAILED: %s: %s\n", qPrintable(sql.left(120)), qPrintable(q.lastError().text()));
    return false;
}
