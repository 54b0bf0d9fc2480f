/*
 * Fills an empty asset register with generated demonstration data inside one transaction. fill()
 * checks the connection and the absence of cards, lets a Generator write code lists, categories,
 * cards and attached records, then adds one audit row and commits. Cards are drawn from weighted
 * category leaves, so the category tree must be written first: that step also collects the leaves.
 * The seed fixes all choices through two generators, one for cards and one for attached records,
 * and cards are drawn again from the same seed in batches. The order and number of draws are
 * therefore part of the result, and changing them changes the data.
 */
#include "DemoData.h"

#include "AuditChain.h"
#include "DbTransaction.h"

#include "AssetCodeKey.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace DemoData {
namespace {

const QDate kNoDate(1900, 8, 14); // stored for "no date"
const QDate kFirstDay(2015, 1, 1);
// Caps the edit, disposal, change, repair and return dates. A warranty end or an F_NHdate may
// still lie later.
const QDate kLastDay(2026, 12, 10);

// One category. Leaves (weight > 0) also describe the assets generated under them: item names,
// "manufacturer:model" pairs and configurations are '|'-separated choices.
struct Node
{
    // The table is a tree written in reading order: a node's parent is the nearest earlier node
    // one level up. A node may be at most one level deeper than the one before it.
    int level;
    const char* name;
    const char* names = nullptr;
    // Manufacturer and model are split at the ASCII colon, so neither part may contain one.
    const char* models = nullptr;
    const char* configs = nullptr;
    const char* unit = nullptr;
    double priceLo = 0, priceHi = 0;
    int years = 0;
    const char* gbCode = nullptr;
    // Relative frequency of the leaf. The weights add up to 149, so desktops with 30 make up about
    // a fifth of the cards; 0 marks a node that only groups others.
    int weight = 0;
    // Above 1, about half of the cards get an amount from 2 to this number and the rest get 1.
    int maxAmount = 1;
    const char* depts = nullptr; // preferred departments; any when null
    const char* places = nullptr; // locations; the department's rooms when null
};

// The order of the level 1 nodes matters: their index from 0 to 5 selects the entry in
// kAccessories, kRepairs and kColours, and index 4 is treated as buildings in makeCard(). A new
// top-level node needs an entry in each of those tables at the same position.
const Node kTree[] = {
    {1, "电子设备"},
    {2, "计算机"},
    {3, "台式机", "台式电脑|台式计算机|图形工作站",
        "联想(北京)有限公司:启天M437|戴尔(中国)有限公司:OptiPlex 7090|"
        "惠普贸易(上海)有限公司:ProDesk 400 G9|联想(北京)有限公司:扬天M4000q",
        "i5-10500/8G/256G固态+1T/23.8英寸显示器|i5-12400/16G/512G固态/23.8英寸显示器|"
        "i7-12700/32G/1T固态/RTX3060|i3-10100/8G/512G固态",
        "台", 3500, 9000, 5, "A02010104", 30},
    {3, "笔记本电脑", "笔记本电脑|便携式计算机",
        "联想(北京)有限公司:ThinkPad E14|联想(北京)有限公司:ThinkPad X1 Carbon|"
        "华为技术有限公司:MateBook 14|戴尔(中国)有限公司:Latitude 5420",
        "i5-1135G7/16G/512G固态/14英寸|i7-1260P/16G/1T固态/14英寸|R7-5800H/16G/512G固态/15.6英寸", "台", 4500,
        12000, 4, "A02010105", 20},
    {3, "服务器", "机架式服务器|数据库服务器|文件服务器",
        "浪潮电子信息产业股份有限公司:NF5280M6|华为技术有限公司:FusionServer 2288H V5|"
        "戴尔(中国)有限公司:PowerEdge R750",
        "2*Xeon Silver 4310/128G/4*2T SAS/RAID5|2*Xeon Gold 5318Y/256G/8*1.2T SAS/RAID10", "台", 25000, 80000,
        6, "A02010103", 4, 1, "技术部", "研发楼机房"},
    {2, "网络设备"},
    {3, "交换机", "核心交换机|接入交换机|千兆交换机",
        "华为技术有限公司:S5735-L48T4S-A|新华三技术有限公司:S5130S-28S-EI|"
        "锐捷网络股份有限公司:RG-S5750-24GT4XS",
        nullptr, "台", 1800, 15000, 5, "A02010202", 6, 1, "技术部", "研发楼机房|行政楼弱电间"},
    {3, "路由器", "企业级路由器|下一代防火墙",
        "华为技术有限公司:AR6140-16G4XG|新华三技术有限公司:MSR3600-28|深信服科技股份有限公司:AF-1000-B1080",
        nullptr, "台", 2500, 20000, 5, "A02010201", 3, 1, "技术部", "研发楼机房"},
    {2, "影音设备"},
    {3, "投影仪", "投影仪|会议室投影机",
        "爱普生(中国)有限公司:CB-X50|明基电通有限公司:E580|索尼(中国)有限公司:VPL-EX570", nullptr, "台", 3000,
        9000, 5, "A02020100", 5, 1, "办公室|销售部|人事部"},
    {3, "数码相机", "数码相机|摄像机",
        "佳能(中国)有限公司:EOS R6|索尼(中国)有限公司:FDR-AX700|尼康映像仪器销售(中国)有限公司:Z6II", nullptr,
        "台", 5000, 16000, 5, "A02020400", 3, 1, "办公室|销售部"},
    {1, "办公设备"},
    {2, "打印机", "激光打印机|彩色激光打印机",
        "惠普贸易(上海)有限公司:LaserJet Pro M404dn|兄弟(中国)商业有限公司:HL-5595DN|"
        "佳能(中国)有限公司:LBP623Cdw",
        nullptr, "台", 1200, 5000, 5, "A02021001", 15},
    {2, "复印机", "数码复合机|复印机",
        "理光(中国)投资有限公司:MP 2555SP|柯尼卡美能达办公系统(中国)有限公司:bizhub C300i|"
        "夏普商贸(中国)有限公司:MX-B4658",
        nullptr, "台", 12000, 38000, 6, "A02020800", 5, 1, "办公室|财务部|人事部|销售部"},
    {2, "碎纸机", "碎纸机|保密碎纸机", "得力集团有限公司:9915|科密电器有限公司:S-606", nullptr, "台", 500,
        2500, 5, "A02021100", 4},
    {1, "交通工具"},
    {2, "小轿车", "公务用车|商务轿车|商务车",
        "上汽大众汽车有限公司:帕萨特 330TSI|一汽-大众汽车有限公司:迈腾 380TSI|"
        "比亚迪汽车工业有限公司:汉 EV|上汽通用汽车有限公司:别克GL8 652T",
        nullptr, "辆", 150000, 330000, 8, "A02030500", 4, 1, "办公室|后勤部|销售部", "地下车库|车库"},
    {2, "货车", "轻型货车|厢式货车",
        "江铃汽车股份有限公司:顺达 JX1041|北汽福田汽车股份有限公司:欧马可S1|东风汽车股份有限公司:凯普特K6",
        nullptr, "辆", 90000, 200000, 8, "A02030400", 2, 1, "后勤部|仓库", "车库"},
    {1, "家具"},
    {2, "办公桌", "职员办公桌|经理办公桌|会议桌",
        "浙江圣奥家具制造有限公司:SA-1400|震旦(中国)有限公司:OA-1600|杭州恒林椅业股份有限公司:HL-D120",
        nullptr, "张", 600, 4500, 10, "A05010100", 15, 6},
    {2, "文件柜", "钢制文件柜|档案柜|密集柜",
        "洛阳花都家具集团有限公司:HD-W0201|浙江圣奥家具制造有限公司:SA-G1850", nullptr, "组", 800, 6000, 10,
        "A05010500", 10, 4},
    {2, "办公椅", "职员椅|人体工学椅|会议椅",
        "杭州恒林椅业股份有限公司:HL-1228|永艺家具股份有限公司:UE-M81|西昊(广州)家具有限公司:M57", nullptr,
        "把", 300, 2500, 8, "A05010200", 12, 10},
    {1, "房屋及建筑物"},
    {2, "办公楼", "综合办公楼|研发楼", "杭州建工集团有限责任公司:框架结构 五层", nullptr, "栋", 3000000,
        12000000, 20, "A01010100", 1, 1, "办公室|后勤部", "厂区北侧|厂区东侧"},
    {2, "仓储用房", "成品仓库|原料仓库|车库", "浙江中成建工集团有限公司:钢结构 单层", nullptr, "栋", 800000,
        3000000, 20, "A01010300", 1, 1, "仓库|后勤部", "厂区西侧|厂区南侧"},
    {1, "机器设备"},
    {2, "数控机床", "数控车床|立式加工中心|数控铣床",
        "沈阳机床股份有限公司:CAK6150|大连机床集团有限责任公司:VDL-850A|"
        "浙江海德曼智能装备股份有限公司:HTC-550",
        nullptr, "台", 120000, 600000, 10, "A02051200", 4, 1, "生产部", "一号车间|二号车间"},
    {2, "空压机", "螺杆空压机|空气压缩机",
        "阿特拉斯·科普柯(无锡)压缩机有限公司:GA37|开山集团股份有限公司:LG-6.5/8G", nullptr, "台", 30000,
        120000, 10, "A02051900", 2, 1, "生产部", "空压机房"},
    {2, "叉车", "电动叉车|内燃叉车", "杭叉集团股份有限公司:CPD20|安徽合力股份有限公司:CPCD30", nullptr, "台",
        60000, 150000, 8, "A02052300", 3, 1, "仓库|生产部", "成品仓库|原料仓库"},
};

// The position is the department number used throughout. kRooms is parallel to it, and the count
// of 8 is written out in userOf() and in the attached records.
const char* const kDepts[] = {"办公室", "财务部", "人事部", "技术部", "生产部", "销售部", "后勤部", "仓库"};
const char* const kRooms[] = {"行政楼201室|行政楼大会议室|行政楼前台", "行政楼305室|财务档案室",
    "行政楼302室|培训室", "研发楼3楼|研发楼4楼|测试实验室", "一号车间|二号车间|生产调度室",
    "营销中心|产品展厅|客户接待室", "后勤楼|员工食堂|门卫室", "成品仓库|原料仓库|备件库"};
// Employee i works in department i % 8.
const char* const kUsers[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄丽", "周杰", "吴敏",
    "徐涛", "孙燕", "马超", "朱琳", "胡斌", "郭强", "何勇", "高翔", "林晓", "罗平"};
// makeCard() does not draw index 3, "借出"; that state is set only on a card with an open borrowing
// record.
const char* const kStates[] = {"在用", "闲置", "维修中", "借出", "待报废", "封存"};
// Index 3, "自建", is reserved for buildings; other cards draw from the remaining five.
const char* const kAddTypes[] = {"购入", "调入", "捐赠", "自建", "盘盈", "融资租入"};
// Goes into the code list only. The units in kTree and kAccessories are spelled there separately,
// and each of them also appears here; a new unit has to be added in both places.
const char* const kUnits[] = {"台", "套", "件", "辆", "张", "个", "把", "组", "栋", "条"};
// Parallel to kDelReasons: one index picks both the type and the matching reason.
const char* const kDelTypes[] = {"报废", "出售", "调出", "盘亏", "捐赠"};
const char* const kDelReasons[] = {"超过使用年限，损坏严重，已无维修价值", "设备更新换代，旧设备折价出售",
    "调拨至宁波分公司使用", "年度资产盘点未找到实物", "捐赠给结对帮扶的乡村小学"};
// Parallel to kFileNames; the count of 6 is written out where documents are chosen.
const char* const kFileTypes[] = {"合同", "发票", "说明书", "验收单", "保修卡", "图纸"};
const char* const kFileNames[] = {"采购合同", "增值税发票", "使用说明书", "到货验收单", "保修卡", "安装图纸"};
const char* const kMethods[] = {"不计提折旧", "平均年限法", "年数总和法", "双倍余额递减法"};
const char* const kSuppliers[] = {
    "杭州数码港科技有限公司", "浙江恒顺贸易有限公司", "杭州联创办公设备有限公司", "浙江正泰工业设备有限公司"};
const char* const kRemarks[] = {"附带三年上门保修", "资产标签已粘贴", "随机资料已归档", "供应商负责年度巡检"};
// Per top-level category: accessories "name:model:unit:price" and repairs "fault:repair".
const char* const kAccessories[] = {"显示器:AOC 24B2XH:台:699|键鼠套装:罗技 MK275:套:129|"
                                    "UPS不间断电源:山特 C1K:台:1280|移动硬盘:希捷 2TB:个:459",
    "硒鼓:惠普 CF276A:个:520|墨粉盒:理光 MP2554C:个:360|进纸托盘:PF-1070:个:980",
    "行车记录仪:70迈 A800S:个:599|备用轮胎:米其林 215/55R17:条:860|车载灭火器:1kg干粉:个:65",
    "活动柜:三抽活动柜:个:450|键盘托架:抽拉式:个:120|文件架:四层:个:85",
    "监控摄像头:海康威视 DS-2CD3T46:个:420|门禁系统:中控 F18:套:1600|灭火器箱:MF/ABC4×2:套:280",
    "刀具套装:山特维克 CoroTurn:套:3600|备用电机:ABB M2BAX 7.5kW:台:5200|冷却泵:AB-25:台:680"};
const char* const kRepairs[]
    = {"无法开机:更换主板电源模块|频繁蓝屏死机:更换内存条并重装系统|硬盘异响:更换固态硬盘并恢复数据",
        "频繁卡纸:更换搓纸轮|打印有黑色竖线:更换定影组件|无法联网打印:更换网卡模块",
        "刹车异响:更换刹车片|空调不制冷:添加冷媒并更换压缩机皮带|发动机故障灯亮:更换点火线圈",
        "抽屉滑轨损坏:更换滑轨|桌腿松动:加固连接件|柜门锁损坏:更换门锁",
        "屋面渗漏:屋面防水层修补|外墙瓷砖脱落:外墙修缮|卫生间管道堵塞:更换排水管",
        "主轴异响:更换主轴轴承|液压系统漏油:更换密封圈|控制系统报警:更换伺服驱动器"};
const QRgb kColours[] = {0x3b6ea5, 0x4f8a5b, 0xb5651d, 0x8c6d46, 0x7a7a7a, 0x9b3b3b};

// The texts come from the constant tables above, so each is converted once and shared by every
// card that holds it: a million cards then hold references, not copies.
QString text(const char* s)
{
    if (!s)
        return {};
    // The key is the address, not the characters. Pass only strings that stay unchanged for the
    // whole run, such as literals: a reused buffer would return the text first seen at its
    // address.
    static QHash<const char*, QString> made;
    auto it = made.constFind(s);
    if (it == made.cend())
        it = made.insert(s, QString::fromUtf8(s));
    return it.value();
}
QStringList choices(const char* s)
{
    // Null and "" both give an empty list, from which Rng::pick() returns an empty string. That is
    // how a leaf without configurations gets a blank one.
    if (!s || !*s)
        return {};
    static QHash<const char*, QStringList> made;
    auto it = made.constFind(s);
    if (it == made.cend())
        it = made.insert(s, text(s).split(QLatin1Char('|')));
    return it.value();
}
double money(double v)
{
    return std::round(v * 100) / 100;
}

// Column values of a row, added to base.
using Fields = std::initializer_list<std::pair<const char*, QVariant>>;
// A field replaces a column of the same name in base. The borrowing record uses this: held carries
// the card's F_useState, and the row for an item still out overrides it with "在用".
QVariantMap row(Fields fields, QVariantMap base = {})
{
    for (const auto& [name, value] : fields)
        base.insert(text(name), value);
    return base;
}

// A small generator of its own, so that a seed gives the same data with every standard library.
class Rng
{
public:
    explicit Rng(quint32 seed)
        : m_g(seed)
    {
    }
    // Both ends are included: range(2, 6) has five outcomes. When hi <= lo it returns lo without
    // taking a number from the generator, so such a call does not shift later draws.
    int range(int lo, int hi) { return hi <= lo ? lo : lo + int(m_g() % quint32(hi - lo + 1)); }
    // The generator yields at most 4294967295, so the result is at least 0 and below 1.
    double real() { return m_g() / 4294967296.0; }
    bool chance(double p) { return real() < p; }
    QString pick(const QStringList& list)
    {
        // An empty list gives an empty string and uses up no draw.
        return list.isEmpty() ? QString() : list[range(0, list.size() - 1)];
    }
    template <size_t N> QString pick(const char* const (&list)[N])
    {
        return text(list[range(0, int(N) - 1)]);
    }
    // Both days can come up. If to lies before from, the result is from.
    QDate date(const QDate& from, const QDate& to) { return from.addDays(range(0, int(from.daysTo(to)))); }
    // An index chosen by weight.
    int weighted(std::initializer_list<int> weights)
    {
        // Subtracts the weights in turn until x is used up. With weights 85, 7, 3, 2, 3 and x =
        // 90, 90 - 85 leaves 5 and 5 - 7 is below 0, so the index is 1; x from 86 to 92 gives the
        // same.
        int x = range(1, std::accumulate(weights.begin(), weights.end(), 0)), k = 0;
        for (int w : weights) {
            if ((x -= w) <= 0)
                break;
            ++k;
        }
        return k;
    }

private:
    // The standard fixes the output sequence of mt19937 but not the algorithms of its
    // distributions, which is why the methods above do their own arithmetic.
    std::mt19937 m_g;
};

// Made by writeTree() for each node with a weight, whether or not the category was already in the
// database. node points into the constant kTree.
struct Leaf
{
    const Node* node;
    int top; // index of the top-level category
    QString path; // F_likecode, stored in t_assets.F_type
};

// Everything known about one asset before it is written. leaf points into m_leaves, so that vector
// must not change once cards exist. code stays empty until run() numbers the cards, because the
// number depends on the date order of all of them.
struct Card
{
    const Leaf* leaf;
    int dept;
    QString code, name, spec, factory, config, user, state, address, addType, method, remark;
    QString delType, delReason, supplier, orderNo;
    double amount, price;
    // rate is a percentage of the original value; warranty is in months, 0 for none.
    int rate, warranty = 0;
    QDate buildDate, begDate, editDate, delDate;
    bool accessories = false, documents = false, picture = false, change = false, repair = false;
    int borrow = 0; // 0 none, 1 returned, 2 still out
    // The last day on which something can still happen to the asset: its disposal, or else the end
    // of the generated period.
    QDate last() const { return delDate.isValid() ? delDate : kLastDay; }
};

// A statement prepared once and run for many rows. The first row names the columns of an insert.
class Writer
{
public:
    // Holds one query for its whole life, so one Writer serves one statement. returnsId must be
    // set if insert() is to hand back an id on PostgreSQL.
    Writer(DataServices& dm, const QString& table, bool returnsId = false)
        : m_dm(dm)
        , m_q(dm.database())
        , m_table(table)
        , m_returnsId(returnsId)
    {
    }
    bool insert(const QVariantMap& values, QString* error, int* id = nullptr)
    {
        if (m_sql.isEmpty()) {
            // QVariantMap keeps its keys sorted, so the comparison with later rows does not depend
            // on the order in which a caller lists the fields. Columns F_name and F_type give
            // "(F_name,F_type) values (:F_name,:F_type)".
            m_columns = values.keys();
            m_sql = QStringLiteral("insert into %1 (%2) values (:%3)")
                        .arg(m_table, m_columns.join(QLatin1Char(',')), m_columns.join(QStringLiteral(",:")));
            if (m_returnsId && m_dm.dialect().isPostgres())
                m_sql += QStringLiteral(" returning F_ID");
        } else if (values.keys() != m_columns) {
            *error = m_table + QStringLiteral(": columns differ between rows");
            return false;
        }
        if (!exec(m_sql, values, error))
            return false;
        if (id) {
            // PostgreSQL returns the new key as a result row because of the "returning" clause;
            // elsewhere the driver's last insert id is asked for. A missing value turns into 0 and
            // is reported as an error below, since later rows would refer to it.
            const bool pg = m_dm.dialect().isPostgres();
            *id = pg ? (m_q.next() ? m_q.value(0).toInt() : 0) : m_q.lastInsertId().toInt();
            if (*id <= 0) {
                *error = m_table + QStringLiteral(": no identity returned");
                return false;
            }
        }
        return true;
    }
    bool exec(const QString& sql, const QVariantMap& params, QString* error)
    {
        // The sql argument counts only until the first successful prepare; later calls reuse that
        // statement whatever they pass. A second statement on the same table therefore needs its
        // own Writer.
        if (!m_prepared && !(m_prepared = m_q.prepare(m_dm.dialect().translate(sql)))) {
            *error = m_table + QStringLiteral(": ") + m_q.lastError().text();
            return false;
        }
        // Values from the previous row stay bound until replaced, so a caller must pass the same
        // set of names every time. insert() guarantees that with its column check.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            m_q.bindValue(QLatin1Char(':') + it.key(), m_dm.dialect().bindable(it.value()));
        if (!m_q.exec()) {
            *error = m_table + QStringLiteral(": ") + m_q.lastError().text();
            return false;
        }
        return true;
    }

private:
    DataServices& m_dm;
    QSqlQuery m_q;
    QString m_table, m_sql;
    QStringList m_columns;
    bool m_returnsId, m_prepared = false;
};

// A photo stand-in: a card in the category's colour with the asset's code and label.
QByteArray picture(const QString& code, int top, QString* ext)
{
    const QColor colour = QColor::fromRgb(kColours[top]);
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(colour.lighter(170));
    {
        // The painter lives in its own block so that it is finished before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(8, 8, 144, 104), 10, 10);
        p.fillRect(QRectF(20, 70, 120, 30), Qt::white);
        quint32 h = 2166136261u; // bars derived from the code
        for (int x = 26, i = 0; x < 132; ++i) {
            // Cycles through the characters of the code, which must not be empty because its size
            // is the divisor. run() assigns the code before any picture is made.
            h = (h ^ code.at(i % code.size()).unicode()) * 16777619u;
            // A bar is 1 or 2 pixels wide, followed by a gap of 1. Starting at 26 and stopping at
            // 132, the bars end inside the white strip, which spans 20 to 140.
            const int width = 1 + int((h >> 7) & 1);
            if ((h >> 3) & 1)
                p.fillRect(QRectF(x, 74, width, 22), Qt::black);
            x += width + 1;
        }
        // Under a plain QCoreApplication the picture is still made, just without its label.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) { // text needs fonts
            QFont font = p.font();
            font.setPixelSize(20);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(8, 16, 144, 44), Qt::AlignCenter, code);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    *ext = QStringLiteral(".jpg");
    if (!image.save(&buffer, "JPG", 85)) { // no JPEG plugin: a bitmap
        // The failed attempt may have left bytes behind, so both the position and the content are
        // reset before the second format is written.
        buffer.seek(0);
        bytes.clear();
        *ext = QStringLiteral(".bmp");
        image.save(&buffer, "BMP");
    }
    return bytes;
}

class Generator
{
public:
    // The second generator gets a different seed derived from the first. cardsAt() repeats both
    // seeds and has to use the same expressions.
    Generator(DataServices& dm, const Options& o)
        : m_dm(dm)
        , m_options(o)
        , m_rng(o.seed)
        , m_att(o.seed ^ 0x9e3779b9u)
    {
    }
    bool run(QString* error);

private:
    bool writeCodes(QString* error);
    bool writeTree(QString* error);
    // A card drawn from r, its attached records' choices from a (the run's own generators, or
    // copies that draw the same cards again).
    Card makeCard(const Leaf& leaf, Rng& r, Rng& a) const;
    const Leaf& pickLeaf(Rng& r, int totalWeight) const;
    // The cards with places [first, first + count) in the order they were put into use, drawn
    // again from the start (place[i] is the place of the i-th card drawn).
    std::vector<Card> cardsAt(const std::vector<int>& place, int first, int count, int totalWeight) const;
    QVariantMap cardRow(const Card& c) const;
    bool writeAttachments(const Card& c, int id, QString* error);
    // Employees of a department are 8 apart in kUsers. Departments 0 to 3 have three and the
    // others two: department 3 has indexes 3, 11 and 19, department 4 has 4 and 12. A third step
    // from 4 would reach index 20, past the end of the table.
    static QString userOf(Rng& r, int dept) { return text(kUsers[dept + 8 * r.range(0, dept < 4 ? 2 : 1)]); }

    DataServices& m_dm;
    Options m_options;
    Rng m_rng, m_att; // cards; attached records
    std::vector<Leaf> m_leaves;
    // These initialisers use m_dm, which must stay declared above them because members are
    // initialised in declaration order.
    Writer m_setRec {m_dm, QStringLiteral("t_setREC")}, m_fileRec {m_dm, QStringLiteral("t_FileREC")};
    Writer m_imageRec {m_dm, QStringLiteral("t_imageREC")}, m_bgRec {m_dm, QStringLiteral("t_BGrec")};
    Writer m_xlRec {m_dm, QStringLiteral("t_AssetXL")}, m_jyRec {m_dm, QStringLiteral("t_AssetJY")};
};

// Adds the list entries a database does not have yet.
bool Generator::writeCodes(QString* error)
{
    QSqlQuery q(m_dm.database());
    if (!m_dm.run(q, QStringLiteral("select F_type, F_name from t_code"), {}, error))
        return false;
    // Type and name are joined by a line break into one key, so the same name under two types
    // counts as two entries.
    QSet<QString> have;
    while (q.next())
        have.insert(q.value(0).toString() + QLatin1Char('\n') + q.value(1).toString());
    // Ends the read before the inserts start on the same connection.
    q.finish();
    Writer w(m_dm, QStringLiteral("t_code"));
    auto add = [&](const char* type, const auto& names) {
        for (const char* name : names)
            if (!have.contains(text(type) + QLatin1Char('\n') + text(name))
                && !w.insert(row({{"F_type", text(type)}, {"F_name", text(name)}}), error))
                return false;
        return true;
    };
    // Stops at the first list that fails, with its message in error.
    return add("usedept", kDepts) && add("usestate", kStates) && add("user", kUsers)
        && add("addtype", kAddTypes) && add("unit", kUnits) && add("deltype", kDelTypes)
        && add("filetype", kFileTypes);
}

// Adds the categories a database does not have yet, numbering new nodes after existing siblings.
bool Generator::writeTree(QString* error)
{
    const QString flag = QStringLiteral("type");
    QSqlQuery q(m_dm.database());
    if (!m_dm.run(q, QStringLiteral("select F_code, F_likecode from t_treecode where F_flag = :flag"),
            {{QStringLiteral("flag"), flag}}, error))
        return false;
    QHash<QString, QString> codeOfPath;
    QHash<QString, int> lastChild; // parent code -> highest child number
    while (q.next()) {
        const QString code = q.value(0).toString();
        codeOfPath.insert(q.value(1).toString(), code);
        // A code is its parent's code plus three digits, so cutting off the last three characters
        // gives the parent; for a top-level code that is the empty string.
        int& n = lastChild[code.left(code.size() - 3)];
        n = std::max(n, code.right(3).toInt());
    }
    q.finish();
    Writer w(m_dm, QStringLiteral("t_treecode"));
    QStringList codes, paths; // of the current node's ancestors, by level
    int top = -1;
    for (const Node& node : kTree) {
        // Drops the previous node's codes and paths from this level downwards. After the level 3
        // servers, the level 2 network devices keep only the first entry, their common top-level
        // parent.
        codes.resize(node.level - 1);
        paths.resize(node.level - 1);
        const QString parentCode = codes.isEmpty() ? QString() : codes.last();
        // A path starts with two backslashes and has one between levels. It is both the stored
        // F_likecode and the key for finding a category that already exists.
        const QString path
            = (paths.isEmpty() ? QStringLiteral("\\") : paths.last()) + QLatin1Char('\\') + text(node.name);
        QString code = codeOfPath.value(path);
        if (code.isEmpty()) {
            // A parent without children starts from a default of 0, so its first child becomes 1;
            // otherwise counting goes on after the highest number found.
            const int n = ++lastChild[parentCode];
            // A number above 999 would need a fourth digit and break the three-digit steps by
            // which parents are found.
            if (n > 999) {
                *error = QStringLiteral("资产分类“%1”下的子类已满").arg(parentCode);
                return false;
            }
            // Parent 001 with child number 2 gives 001002.
            code = parentCode + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            if (!w.insert(row({{"F_code", code}, {"F_name", text(node.name)}, {"F_likecode", path},
                              {"F_flag", flag}}),
                    error))
                return false;
        }
        codes << code;
        paths << path;
        // Counts level 1 nodes starting from -1, so the first one is 0. It follows the position in
        // kTree and not the stored code, which may differ in a database that had categories
        // before.
        top += node.level == 1;
        if (node.weight > 0)
            m_leaves.push_back({&node, top, path});
    }
    return true;
}

// Must stay a pure function of the leaf, the options and the two generators: run() calls it once
// for the dates and cardsAt() repeats it for each batch, and both must arrive at the same cards.
// Adding, removing or reordering a draw changes every later card for a given seed.
Card Generator::makeCard(const Leaf& leaf, Rng& r, Rng& a) const
{
    const Node& n = *leaf.node;
    Card c;
    c.leaf = &leaf;
    const QString dept = n.depts ? r.pick(choices(n.depts)) : r.pick(kDepts);
    c.dept = 0;
    // Searches by text and has no end check, so each department named in kTree must be spelled
    // exactly as in kDepts.
    while (text(kDepts[c.dept]) != dept)
        ++c.dept;
    c.user = userOf(r, c.dept);
    c.address = r.pick(choices(n.places ? n.places : kRooms[c.dept]));
    c.name = r.pick(choices(n.names));
    const QStringList model = r.pick(choices(n.models)).split(QLatin1Char(':'));
    c.factory = model.value(0);
    c.spec = model.value(1);
    c.config = r.pick(choices(n.configs));
    c.amount = n.maxAmount > 1 && r.chance(0.5) ? r.range(2, n.maxAmount) : 1;
    const double x = n.priceLo + r.real() * (n.priceHi - n.priceLo);
    // Prices below 20000 are rounded to hundreds and may drop by 1: 4567 becomes 4600 or 4599.
    // Higher ones are rounded to thousands, 53421 to 53000, and use no further draw.
    c.price = x < 20000 ? std::round(x / 100) * 100 - r.range(0, 1) : std::round(x / 1000) * 1000;
    const bool building = leaf.top == 4;
    // The array maps the drawn position to kAddTypes and skips index 3: position 3 means entry 4.
    // Buildings take entry 3 without a draw.
    c.addType = text(kAddTypes[building ? 3 : std::array {0, 1, 2, 4, 5}[r.weighted({85, 7, 3, 2, 3})]]);
    c.begDate = r.date(kFirstDay, QDate(2026, 11, 30));
    // About two thirds of the assets were built 20 to 240 days before use; the others carry the
    // stored "no date".
    c.buildDate = r.chance(0.65) ? c.begDate.addDays(-r.range(20, 240)) : kNoDate;
    c.editDate = std::min(c.begDate.addDays(r.range(0, 7)), kLastDay);
    c.rate = building ? 5 : r.range(0, 5);
    c.method = text(kMethods[building ? 1 : r.weighted({12, 52, 18, 18})]);
    // Skips index 3, "借出", because a lent asset also needs a borrowing record. Disposal and
    // lending further down may replace the state chosen here.
    c.state = text(kStates[std::array {0, 1, 2, 4, 5}[r.weighted({84, 8, 3, 3, 2})]]);
    c.remark = r.chance(0.15) ? r.pick(kRemarks) : QString();
    if (r.chance(0.3)) {
        c.supplier = r.pick(kSuppliers);
        // Number 42 in 2021 gives CG20210042.
        c.orderNo
            = QStringLiteral("CG%1%2").arg(c.begDate.year()).arg(r.range(1, 9999), 4, 10, QLatin1Char('0'));
        c.warranty = 12 * r.range(1, 3);
    }
    // The chance is drawn first, so it takes one number for every card. The test for more than 400
    // days then leaves a real span to choose from, since a disposal falls at least 365 days after
    // first use.
    if (r.chance(0.04) && c.begDate.daysTo(kLastDay) > 400) {
        const int t = r.weighted({60, 15, 10, 10, 5});
        c.delType = text(kDelTypes[t]);
        c.delReason = text(kDelReasons[t]);
        c.delDate = r.date(c.begDate.addDays(365), kLastDay);
        c.state = text(t == 0 ? "待报废" : "闲置");
    }
    if (m_options.attachments) { // drawn from their own generator: the cards do not depend on them
        c.accessories = a.chance(0.20);
        c.documents = a.chance(0.10);
        c.picture = a.chance(0.10);
        c.change = a.chance(0.15);
        c.repair = a.chance(0.10);
        // Disposed cards skip both draws and are not lent. Of the others 12% are, and about a
        // third of those are still out.
        c.borrow = !c.delDate.isValid() && a.chance(0.12) ? (a.chance(0.35) ? 2 : 1) : 0;
        // Keeps the card in step with the open borrowing record that writeAttachments() adds for
        // it.
        if (c.borrow == 2)
            c.state = text("借出");
    }
    return c;
}

// Supplies the full set of columns for each card, with nulls or blanks where nothing applies,
// because Writer rejects a row whose columns differ from the first.
QVariantMap Generator::cardRow(const Card& c) const
{
    const Node& n = *c.leaf->node;
    // Two pieces at 4599 give 9198; at a rate of 5 the end value is 459.9.
    const double origin = money(c.amount * c.price);
    const bool disposed = c.delDate.isValid();
    return row({{"F_code", c.code}, {"F_codeKey", AssetCodeKey(c.code)}, {"F_name", c.name},
        {"F_type", c.leaf->path}, {"F_spec", c.spec}, {"F_factory", c.factory}, {"F_GBcode", text(n.gbCode)},
        {"F_memo1", c.config}, {"F_buildDate", c.buildDate}, {"F_useDept", text(kDepts[c.dept])},
        {"F_useState", c.state}, {"F_Address", c.address}, {"F_user", c.user}, {"F_amount", c.amount},
        {"F_unit", text(n.unit)}, {"F_price", c.price}, {"F_addtype", c.addType}, {"F_buyDate", kNoDate},
        {"F_begDate", c.begDate}, {"F_OriginValue", origin}, {"F_UseYears", n.years},
        {"F_EndValue", origin * c.rate / 100}, {"F_Method", c.method}, {"F_Rate", c.rate},
        {"F_memo2", c.remark}, {"F_editDate", c.editDate}, {"F_empName", QStringLiteral("admin")},
        {"F_delFlag", disposed}, {"F_delDate", disposed ? QVariant(c.delDate) : QVariant()},
        {"F_delReason", disposed ? QVariant(c.delReason) : QVariant()},
        {"F_delType", disposed ? QVariant(c.delType) : QVariant()}, {"F_ZF1", c.supplier},
        {"F_ZF2", c.orderNo}, {"F_ZF3", QString()}, {"F_ZF4", QString()}, {"F_ZF5", QString()},
        {"F_ZF6", QString()}, {"F_SZ1", double(c.warranty)}, {"F_SZ2", 0.0}, {"F_SZ3", 0.0},
        {"F_RQ1", c.warranty ? c.begDate.addMonths(c.warranty) : kNoDate}, {"F_RQ2", kNoDate},
        {"F_RQ3", kNoDate}});
}

// Writes the records that the flags on the card ask for. The card must already be inserted, as id
// links them to it, and must have its code. Draws come from m_att, which continues from card to
// card, so the cards have to be written in a fixed order.
bool Generator::writeAttachments(const Card& c, int id, QString* error)
{
    Rng& a = m_att;
    const QString dept = text(kDepts[c.dept]), gbCode = text(c.leaf->node->gbCode);
    const double origin = money(c.amount * c.price);
    // Pulls a start beyond the card's last day back to that day. For an asset put into use on
    // 2026-11-30, 30 days later would be 2026-12-30, so the result is 2026-12-10.
    auto after = [&](const QDate& from) { return a.date(std::min(from, c.last()), c.last()); };
    auto approver = [&] { return a.chance(0.8) ? QStringLiteral("admin") : QString(); };
    // The record forms copy the card's code, name, model (规格型号) and standard code.
    const QVariantMap copied = row({{"F_mainID", id}, {"F_ZCcode", c.code}, {"F_ZCname", c.name},
        {"F_spec", c.spec}, {"F_GBcode", gbCode}});

    if (c.accessories) {
        const QStringList items = choices(kAccessories[c.leaf->top]);
        // Takes neighbours in the list and wraps round at its end: with three items, first 2 and
        // count 2, items 2 and 0. Each list has at least three entries, so no accessory repeats on
        // a card.
        const int first = a.range(0, items.size() - 1), count = a.range(1, 3);
        for (int i = 0; i < count; ++i) {
            const QStringList f = items[(first + i) % items.size()].split(QLatin1Char(':'));
            const double amount = a.range(1, 2), price = f.value(3).toDouble();
            // The second accessory of ZC000012 becomes ZC000012-02.
            const QString code = QStringLiteral("%1-%2").arg(c.code).arg(i + 1, 2, 10, QLatin1Char('0'));
            if (!m_setRec.insert(
                    row({{"F_mainID", id}, {"F_ZCcode", c.code}, {"F_ZCname", c.name}, {"F_GBcode", gbCode},
                        {"F_code", code}, {"F_name", f.value(0)}, {"F_spec", f.value(1)},
                        {"F_address", a.pick(choices("深圳|上海|苏州|杭州|东莞"))}, {"F_unit", f.value(2)},
                        {"F_amount", amount}, {"F_price", price}, {"F_totalprice", amount * price},
                        {"F_memo1", QString()}}),
                    error))
                return false;
        }
    }
    if (c.documents) {
        // One or two neighbouring types, wrapping after the sixth, so two documents of a card are
        // of different kinds.
        const int first = a.range(0, 5), count = a.range(1, 2);
        for (int i = 0; i < count; ++i) {
            const int t = (first + i) % 6;
            const QString title = text(kFileNames[t]), fileName = title + QStringLiteral(".txt");
            const QDate date = c.begDate.addDays(-a.range(0, 15));
            // The empty last element makes the joined text end with a line break.
            const QString content = QStringList {title, "资产编号：" + c.code, "资产名称：" + c.name,
                "规格型号：" + c.spec, "制造厂家：" + c.factory,
                QStringLiteral("数量：%1 %2").arg(c.amount).arg(text(c.leaf->node->unit)),
                QStringLiteral("金额：%1 元").arg(origin, 0, 'f', 2),
                "日期：" + date.toString("yyyy年M月d日"), ""}
                                        .join(QLatin1Char('\n'));
            // The content is stored in the row as UTF-8 bytes. F_Address is just a path in text
            // form; no file is written there. Draws inside the braces happen from left to right,
            // so the order of the fields matters for a given seed.
            if (!m_fileRec.insert(
                    row({{"F_FileDate", date}, {"F_FileType", text(kFileTypes[t])}, {"F_FileName", fileName},
                            {"F_empName", userOf(a, 1)},
                            {"F_Address", QStringLiteral("D:\\资产档案\\%1\\%2").arg(c.code, fileName)},
                            {"F_memo1", c.name + title}, {"F_memo2", QString()},
                            {"F_fileOLE", content.toUtf8()}},
                        copied),
                    error))
                return false;
        }
    }
    if (c.picture) {
        QString ext;
        const QByteArray bytes = picture(c.code, c.leaf->top, &ext);
        if (!m_imageRec.insert(row({{"F_mainID", id}, {"F_fileExt", ext}, {"F_SETimage", bytes},
                                   {"F_caption", c.name + a.pick(choices("外观|铭牌|正面照"))}}),
                error))
            return false;
    }
    if (c.change) {
        // The card holds the values after the change; the record keeps those before it. Blank after-values
        // and zero after-amounts mean unchanged.
        const int kind = a.range(0, 3), oldDept = (c.dept + a.range(1, 7)) % 8;
        // kind selects the change: 0 department, 1 keeper, 2 location, 3 state; reasons below uses
        // the same order. oldDept is 1 to 7 steps further round the 8 departments and so differs
        // from the current one: 6 plus 5 gives 3. Values start out as unchanged, and the blocks
        // below replace what the kind affects.
        QString user = c.user, userAfter, deptBefore = dept, deptAfter, address = c.address, addressAfter;
        QString state = c.state, stateAfter;
        if (kind == 0) {
            deptBefore = text(kDepts[oldDept]);
            deptAfter = dept;
            // The first 8 employees belong to departments 0 to 7 in order, so the department
            // number is also the index of one of its staff.
            user = text(kUsers[oldDept]);
            userAfter = c.user;
        }
        if (kind == 1) {
            // Index dept + 8 exists for all 8 departments. If that colleague is the present
            // keeper, the first employee is used, so the keeper before the change is always
            // someone else.
            const QString colleague = text(kUsers[c.dept + 8]);
            user = colleague == c.user ? text(kUsers[c.dept]) : colleague;
            userAfter = c.user;
        }
        if (kind == 0 || kind == 2) {
            address = a.pick(choices(kRooms[oldDept]));
            addressAfter = c.address;
        }
        if (kind == 3) {
            // The earlier state only has to differ from the present one: in use if the asset is
            // idle now, idle in all other cases.
            state = c.state == text("闲置") ? text("在用") : text("闲置");
            stateAfter = c.state;
        }
        const char* reasons[] = {
            "部门间资产调拨", "原保管人岗位调整，办理资产移交", "办公场所调整，资产搬迁", "资产使用状态调整"};
        if (!m_bgRec.insert(
                row({{"F_BGdate", after(c.begDate.addDays(30))}, {"F_BGmem", text(reasons[kind])},
                        {"F_user", user}, {"F_BGuser", userAfter}, {"F_useDept", deptBefore},
                        {"F_BGuseDept", deptAfter}, {"F_useState", state}, {"F_BGuseState", stateAfter},
                        {"F_Address", address}, {"F_BGaddress", addressAfter}, {"F_OriginValue", origin},
                        {"F_BGoriginValue", 0.0}, {"F_amount", c.amount}, {"F_BGamount", 0.0},
                        {"F_QTmem", QString()}, {"F_STemp", c.user}, {"F_PZemp", approver()},
                        {"F_Memo1", QString()}},
                    copied),
                error))
            return false;
    }
    // Shared by the repair and borrowing records. The row passed with it can still override a
    // column.
    const QVariantMap held = row(
        {{"F_useState", c.state}, {"F_user", c.user}, {"F_useDept", dept}, {"F_PZmem", c.config}}, copied);
    if (c.repair) {
        const QStringList job = a.pick(choices(kRepairs[c.leaf->top])).split(QLatin1Char(':'));
        const QDate sent = after(c.begDate.addDays(60));
        // The end of the warranty is not included: 12 months from 2024-03-01 cover a repair sent
        // on 2025-02-28 but not one sent on 2025-03-01.
        const bool covered = c.warranty && sent < c.begDate.addMonths(c.warranty);
        // Outside the warranty the cost is 1% to 8% of the original value, rounded to tens and
        // held between 50 and 30000. For 9198 and a draw of 0.5, 4.5% is 413.91, which becomes
        // 410.
        const double cost = covered
            ? 0
            : std::clamp(std::round(origin * (0.01 + 0.07 * a.real()) / 10) * 10, 50.0, 30000.0);
        if (!m_xlRec.insert(row({{"F_sendDate", sent}, {"F_memo1", job.value(0)},
                                    {"F_wxDate", std::min(sent.addDays(a.range(1, 10)), c.last())},
                                    {"F_wxPrice", cost}, {"F_memo2", job.value(1)},
                                    {"F_memo3", covered ? text("保修期内免费维修") : QString()},
                                    {"F_STemp", c.user}, {"F_PZemp", approver()}},
                                held),
                error))
            return false;
    }
    if (c.borrow) {
        const int other = (c.dept + a.range(1, 7)) % 8;
        const bool returned = c.borrow == 1;
        // An item still out was lent within the last 60 days, though not before it came into use;
        // a returned one can date from any time after its first month.
        const QDate lent = returned ? after(c.begDate.addDays(30))
                                    : a.date(std::max(c.begDate, kLastDay.addDays(-60)), kLastDay);
        // Drawn for items still out as well, although the date is then not stored.
        const QDate back = std::min(lent.addDays(a.range(2, 45)), kLastDay);
        // For an item still out, the card's state is already "借出", so the record takes "在用" as the
        // state at lending. F_GHdate stays null until the return.
        if (!m_jyRec.insert(
                row({{"F_useState", returned ? c.state : text("在用")}, {"F_JYname", text(kUsers[other])},
                        {"F_JYdept", text(kDepts[other])}, {"F_JYdate", lent},
                        {"F_NHdate", a.chance(0.8) ? lent.addDays(a.range(7, 30)) : kNoDate},
                        {"F_amount", 1.0}, {"F_empname", approver()},
                        {"F_memo1", a.pick(choices("外出展会使用|临时项目借用|客户现场演示|培训使用"))},
                        {"F_flag", returned ? 1 : 0}, {"F_GHdate", returned ? QVariant(back) : QVariant()},
                        {"F_empname1", returned ? userOf(a, c.dept) : QString()},
                        {"F_memo2", returned ? text("归还时设备完好") : QString()}, {"F_OperFlag", 1}},
                    held),
                error))
            return false;
    }
    return true;
}

// totalWeight must be the sum over m_leaves, otherwise the walk could pass the end or miss leaves.
// With x = 35, subtracting 30 for desktops leaves 5 and subtracting 20 for notebooks goes below 0,
// so a notebook is chosen.
const Leaf& Generator::pickLeaf(Rng& r, int totalWeight) const
{
    int x = r.range(1, totalWeight);
    auto leaf = m_leaves.begin();
    while ((x -= leaf->node->weight) > 0)
        ++leaf;
    return *leaf;
}

std::vector<Card> Generator::cardsAt(
    const std::vector<int>& place, int first, int count, int totalWeight) const
{
    // Starts from the same seeds as the constructor and leaves m_rng and m_att untouched, so the
    // attached records can go on drawing between batches.
    Rng r(m_options.seed), a(m_options.seed ^ 0x9e3779b9u);
    std::vector<Card> cards(static_cast<size_t>(count));
    // Cards outside the batch must be drawn too, since each one moves the generators on to the
    // next. Every batch thus costs a pass over all the cards: a million cards mean ten passes
    // besides the first.
    for (size_t i = 0; i < place.size(); ++i) {
        Card c = makeCard(pickLeaf(r, totalWeight), r, a);
        if (place[i] >= first && place[i] < first + count)
            cards[size_t(place[i] - first)] = std::move(c);
    }
    return cards;
}

bool Generator::run(QString* error)
{
    // writeTree() also fills m_leaves, which all later steps draw from.
    if (!writeCodes(error) || !writeTree(error))
        return false;
    int totalWeight = 0;
    for (const Leaf& l : m_leaves)
        totalWeight += l.node->weight;
    // Cards are numbered in the order they were put into use. A million cards do not fit in
    // memory at once: the first draw keeps only each card's date, and the cards are then drawn
    // again from the start for each batch of places, holding that batch alone. The attached
    // records draw on after all the cards, as the cards are written.
    std::vector<qint64> days;
    days.reserve(size_t(m_options.assets));
    // Also moves m_att past the draws that belong to the cards, which is where the attached
    // records must begin.
    for (int i = 0; i < m_options.assets; ++i)
        days.push_back(makeCard(pickLeaf(m_rng, totalWeight), m_rng, m_att).begDate.toJulianDay());
    // byDate lists card numbers in date order, and place is its inverse. For days 30, 10, 20,
    // byDate becomes 1, 2, 0 and place becomes 2, 0, 1: the first card drawn is the last put into
    // use.
    std::vector<int> byDate(days.size());
    std::iota(byDate.begin(), byDate.end(), 0);
    // A stable sort keeps cards of the same day in drawing order, so the numbering does not depend
    // on the library's sort.
    std::stable_sort(
        byDate.begin(), byDate.end(), [&days](int a, int b) { return days[size_t(a)] < days[size_t(b)]; });
    std::vector<int> place(days.size());
    for (size_t p = 0; p < byDate.size(); ++p)
        place[size_t(byDate[p])] = int(p);
    days = {};
    byDate = {};
    // The most cards held at once. 250000 assets make three batches, the last of 50000.
    constexpr int Batch = 100000;
    // Two writers on one table, because each can hold a single prepared statement: the insert and
    // the update.
    Writer assets(m_dm, QStringLiteral("t_assets"), true), mainId(m_dm, QStringLiteral("t_assets"));
    const QString setMainId = QStringLiteral("update t_assets set F_mainID = :mainID where F_ID = :id");
    for (int first = 0; first < m_options.assets; first += Batch) {
        const int count = qMin(Batch, m_options.assets - first);
        std::vector<Card> cards = cardsAt(place, first, count, totalWeight);
        for (int i = 0; i < count; ++i) {
            Card& c = cards[size_t(i)];
            // Must be set before the card is written, as the row, the accessory codes and the
            // picture use it. Numbers have at least six digits: ZC000001 for the earliest card,
            // ZC1000000 for the millionth.
            c.code = QStringLiteral("ZC%1").arg(first + i + 1, 6, 10, QLatin1Char('0'));
            int id = 0;
            // The insert has to come first, because the update and the attached records need the
            // id it returns. The update then sets F_mainID to the card's own id.
            if (!assets.insert(cardRow(c), error, &id)
                || !mainId.exec(
                    setMainId, {{QStringLiteral("mainID"), id}, {QStringLiteral("id"), id}}, error)
                || !writeAttachments(c, id, error))
                return false;
        }
    }
    return true;
}

} // namespace

bool fill(DataServices& dm, const Options& options, QString* error)
{
    // Callers may pass no error pointer; messages then go into this local string.
    QString ignored;
    QString& err = error ? *error : ignored;
    if (!dm.database().isOpen()) {
        err = QStringLiteral("数据库未连接");
        return false;
    }
    // Opened before the first change, so each early return below leaves without reaching the
    // commit.
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        err = dm.database().lastError().text();
        return false;
    }
    // The audit trail keeps one row for the demonstration register, not a row per field.
    if (!AuditChain::setBulk(dm.database(), true, &err))
        return false;
    {
        // The block ends the query before the generator starts writing.
        QSqlQuery q(dm.database());
        if (!dm.run(q, QStringLiteral("select count(*) from t_assets"), {}, &err) || !q.next())
            return false;
        // Only existing cards stop the run. Code lists and categories may already be there, and
        // the generator adds what they lack.
        if (const int have = q.value(0).toInt()) {
            err = QStringLiteral("数据库中已有 %1 张资产卡片，演示数据只能写入空的资产台帐。").arg(have);
            return false;
        }
    }
    // The generator is a temporary, so its prepared statements are gone before the count and the
    // commit.
    if (!Generator(dm, options).run(&err))
        return false;
    // Counted in the table and not taken from the options, so the audit row states what was
    // stored.
    const int assets = dm.QueryInt(QStringLiteral("select count(*) from t_assets"));
    // Part of the same transaction as the cards, so neither is committed without the other.
    if (!AuditChain::addRow(dm.database(), QStringLiteral("t_assets"), {}, {}, AuditChain::summaryAction(),
            QStringLiteral("演示数据"), {}, QStringLiteral("新增 %1 张资产卡片及其记录").arg(assets), &err))
        return false;
    if (!tx.commit()) {
        err = tx.commitError().text();
        return false;
    }
    return true;
}

} // namespace DemoData
