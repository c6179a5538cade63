<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Spoken</name>
    <message>
        <source>%1 %2 %3 %4 %5</source>
        <translation>%1 %4 %2 %3 %5</translation>
    </message>
    <message>
        <source>%1 through %2.</source>
        <translation>%1 突破 %2。</translation>
    </message>
    <message>
        <source>minus</source>
        <translation>负</translation>
    </message>
    <message>
        <source>even</source>
        <translation>平</translation>
    </message>
    <message>
        <source>%1 %2, %3 at %4.</source>
        <translation>%1 %2，%3 于 %4。</translation>
    </message>
    <message>
        <source>You&apos;re out. Stop — %1.</source>
        <translation>你已出局。止损 — %1。</translation>
    </message>
    <message>
        <source>Stop — %1, %2 at %3.</source>
        <translation>止损 — %1，%2 于 %3。</translation>
    </message>
    <message>
        <source>Target — flat %1, %2.</source>
        <translation>目标 — 平仓 %1，%2。</translation>
    </message>
    <message>
        <source>Target — %1, %2 at %3.</source>
        <translation>目标 — %1，%2 于 %3。</translation>
    </message>
    <message>
        <source>Flat — %1, %2.</source>
        <translation>平仓 — %1，%2。</translation>
    </message>
    <message>
        <source>Rejected — %1.</source>
        <translation>已拒绝 — %1。</translation>
    </message>
    <message>
        <source>Alert set — %1 %2.</source>
        <translation>预警已设置 — %1 %2。</translation>
    </message>
    <message>
        <source>%1 %2 %3 percent on the day.</source>
        <translation>%1 当日 %2 %3 个百分点。</translation>
    </message>
    <message>
        <source>up</source>
        <translation>上涨</translation>
    </message>
    <message>
        <source>down</source>
        <translation>下跌</translation>
    </message>
    <message>
        <source>%1 is %2 %3 percent and %4 is %5 %6. They are pulling apart. A turn could be setting up.</source>
        <translation>%1 %2 %3 个百分点，%4 %5 %6 个百分点。它们正在背离。可能正在酝酿转折。</translation>
    </message>
    <message>
        <source>%1 %2 %3 percent. %4 %5 %6.</source>
        <translation>%1 %2 %3 个百分点。%4 %5 %6。</translation>
    </message>
    <message>
        <source>off</source>
        <translation>回落</translation>
    </message>
    <message>
        <source>is leading,</source>
        <translation>正在领涨，</translation>
    </message>
    <message>
        <source>in the last half hour.</source>
        <translation>在过去半小时内。</translation>
    </message>
    <message>
        <source>is following it.</source>
        <translation>正在跟随。</translation>
    </message>
    <message>
        <source>has come off</source>
        <translation>已回落</translation>
    </message>
    <message>
        <source>over the last half hour.</source>
        <translation>在过去半小时内。</translation>
    </message>
    <message>
        <source>It is moving on its own.</source>
        <translation>它在独立运行。</translation>
    </message>
    <message>
        <source>%1 - %2 %3 at %4.</source>
        <translation>%1 - %2 %3 于 %4。</translation>
    </message>
    <message>
        <source>heavy buy print,</source>
        <translation>大额买入成交，</translation>
    </message>
    <message>
        <source>heavy sell print,</source>
        <translation>大额卖出成交，</translation>
    </message>
    <message>
        <source>large</source>
        <translation>大额</translation>
    </message>
    <message>
        <source>bid resting at</source>
        <translation>买单挂于</translation>
    </message>
    <message>
        <source>offer resting at</source>
        <translation>卖单挂于</translation>
    </message>
    <message>
        <source>%1, %2 outweigh %3, %4 to one.</source>
        <translation>%1，%2 压过 %3，%4 比一。</translation>
    </message>
    <message>
        <source>bids</source>
        <translation>买单</translation>
    </message>
    <message>
        <source>offers</source>
        <translation>卖单</translation>
    </message>
    <message>
        <source>Applied chart preset &quot;%1&quot;</source>
        <translation>已应用图表预设 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Saved chart preset &quot;%1&quot;</source>
        <translation>已保存图表预设 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Deleted chart preset &quot;%1&quot;</source>
        <translation>已删除图表预设 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Drill armed. Simulated session.</source>
        <translation>演练已启用。模拟时段。</translation>
    </message>
    <message>
        <source>Drill complete. Scorecard ready.</source>
        <translation>演练完成。评分卡已就绪。</translation>
    </message>
    <message>
        <source>the journal database is busy</source>
        <translation>日志数据库繁忙</translation>
    </message>
    <message>
        <source>Report card ready.</source>
        <translation>成绩单已就绪。</translation>
    </message>
    <message>
        <source>Day card copied.</source>
        <translation>日卡已复制。</translation>
    </message>
    <message>
        <source>autodesk/rules had a field out of range; the researched defaults stand for that field.</source>
        <translation>autodesk/rules 有字段超出范围；该字段沿用研究得出的默认值。</translation>
    </message>
    <message>
        <source>Restart: the open trade came back flat; recorded as zero.</source>
        <translation>重启: 未平仓交易恢复为空仓；记录为零。</translation>
    </message>
    <message>
        <source>Desk disarmed — resting orders cancelled; an open trade keeps its bracket.</source>
        <translation>工作台已停用 — 挂单已撤销；未平仓交易保留其括号单。</translation>
    </message>
    <message>
        <source>I&apos;ve got your levels. I&apos;ll call the crosses.</source>
        <translation>我已收到你的价位。穿越时我会喊出来。</translation>
    </message>
    <message>
        <source>The record is not reset while a trade is open.</source>
        <translation>有未平仓交易时不会重置记录。</translation>
    </message>
    <message>
        <source>Clean fill.</source>
        <translation>成交干净。</translation>
    </message>
    <message>
        <source>Size is on.</source>
        <translation>仓位已开。</translation>
    </message>
    <message>
        <source>plus</source>
        <translation>加</translation>
    </message>
    <message>
        <source>tick</source>
        <translation>跳</translation>
    </message>
    <message>
        <source>ticks</source>
        <translation>跳</translation>
    </message>
</context>
<context>
    <name>Interface</name>
    <message>
        <source>MMM d</source>
        <translation>M月d日</translation>
    </message>
    <message>
        <source>down/short</source>
        <translation>跌／空</translation>
    </message>
    <message>
        <source>A wall of names for any section of any market — US, Europe, China, and the list you build yourself.</source>
        <translation>任意市场任意板块的报价墙 — 美国、欧洲、中国，以及你自己建立的列表。</translation>
    </message>
    <message>
        <source>Type a question to the ship (no microphone needed) — or talk to it.</source>
        <translation>向飞船输入问题 (无需麦克风) — 或者直接对它说话。</translation>
    </message>
    <message>
        <source>Open a chart. Click again to add another independent chart (each its own symbol/timeframe) — or use Chart Grid to tile them.</source>
        <translation>打开图表。再次点击可添加另一个独立图表 (各有自己的品种/周期) — 或使用图表网格平铺。</translation>
    </message>
    <message>
        <source>Tile several chart panes side by side, each its own symbol/timeframe.</source>
        <translation>并排平铺多个图表窗格，各有自己的品种/周期。</translation>
    </message>
    <message>
        <source>Top Gainers</source>
        <translation>涨幅榜</translation>
    </message>
    <message>
        <source>Pre-Market</source>
        <translation>盘前</translation>
    </message>
    <message>
        <source>Low Float</source>
        <translation>低流通盘</translation>
    </message>
    <message>
        <source>Most Active</source>
        <translation>最活跃</translation>
    </message>
    <message>
        <source>Top Losers</source>
        <translation>跌幅榜</translation>
    </message>
    <message>
        <source>Vol Spike (RVOL)</source>
        <translation>成交量激增 (RVOL)</translation>
    </message>
    <message>
        <source>VOL</source>
        <translation>VOL</translation>
    </message>
    <message>
        <source>1m</source>
        <translation>1m</translation>
    </message>
    <message>
        <source>5m</source>
        <translation>5m</translation>
    </message>
    <message>
        <source>15m</source>
        <translation>15m</translation>
    </message>
    <message>
        <source>30m</source>
        <translation>30m</translation>
    </message>
    <message>
        <source>1h</source>
        <translation>1h</translation>
    </message>
    <message>
        <source>4h</source>
        <translation>4h</translation>
    </message>
    <message>
        <source>1D</source>
        <translation>1D</translation>
    </message>
    <message>
        <source>1W</source>
        <translation>1W</translation>
    </message>
    <message>
        <source>Opening</source>
        <translation>开盘布局</translation>
    </message>
    <message>
        <source>Wall of Data</source>
        <translation>数据墙</translation>
    </message>
    <message>
        <source>Command Center</source>
        <translation>指挥中心</translation>
    </message>
    <message>
        <source>Pre-Market Prep</source>
        <translation>盘前准备</translation>
    </message>
    <message>
        <source>Everything for prepping a futures name (ES/NQ/CL/GC): the instrument chart with GEX walls + volume profile as the hero, order flow (DOM + Footprint) on the LEFT, cross-market Overview + Watchlist on the RIGHT, and the macro docket (Econ Calendar + News) along the BOTTOM. Every panel follows the instrument. What Veylor opens when you ask for a forecast on a future.</source>
        <translation>为期货品种 (ES/NQ/CL/GC) 做准备所需的一切: 以带 GEX 墙位 + 成交量分布的品种图表为主角，订单流 (DOM + 足迹图) 在左侧，跨市场总览 + 自选列表在右侧，宏观日程 (经济日历 + 新闻) 在底部。每个面板都跟随该品种。当你要求对期货做预测时，Veylor 打开的就是它。</translation>
    </message>
    <message>
        <source>Lumora</source>
        <translation>Lumora</translation>
    </message>
    <message>
        <source>A calm single-screen desk: a live chart with its volume profile in the centre, the watchlist beside it over the week&apos;s economic calendar, and the newswire along the bottom. Quotes that arrive delayed are marked delayed.</source>
        <translation>宁静的单屏工作台: 中央是带成交量分布的实时图表，旁边是自选列表，其下是本周经济日历，底部是新闻快讯。延迟到达的报价会标记为延迟。</translation>
    </message>
    <message>
        <source>One Screen</source>
        <translation>单屏</translation>
    </message>
    <message>
        <source>Fit the whole read on a SINGLE monitor — for traders without a multi-screen wall. Chart hero with the gamma walls + volume profile drawn as overlays, the order-flow DOM (mag7 basket built in) on the RIGHT, and a compact session/VIX stats strip along the BOTTOM. Everything on one dense screen.</source>
        <translation>在一台显示器上看全盘 — 适合没有多屏墙的交易者。以图表为主角，gamma 墙位 + 成交量分布以叠加层绘制，订单流 DOM (内置 mag7 篮子) 在右侧，紧凑的时段/VIX 统计条在底部。一切都在一块密集的屏幕上。</translation>
    </message>
    <message>
        <source>Flight Deck</source>
        <translation>驾驶舱</translation>
    </message>
    <message>
        <source>3-column day-trading cockpit: a Footprint chart on the LEFT, the order-flow DOM big in the CENTER with an ES 1-min chart (POC + GEX), the TPO profile, and an NQ liquidity heatmap below it, multi-symbol Overview over the Watchlist on the RIGHT. Click a panel&apos;s header symbol to re-point it.</source>
        <translation>三栏日内交易驾驶舱: 足迹图在左侧，订单流 DOM 大尺寸位于中央，下方是 ES 1分钟图 (POC + GEX)、TPO 剖面和 NQ 流动性热力图，多品种总览位于自选列表上方，在右侧。点击面板标题中的品种可重新指向。</translation>
    </message>
    <message>
        <source>Market Pulse</source>
        <translation>市场脉搏</translation>
    </message>
    <message>
        <source>Day Trader</source>
        <translation>日内交易</translation>
    </message>
    <message>
        <source>Market Brief</source>
        <translation>市场简报</translation>
    </message>
    <message>
        <source>The daily brief as a live wall: the Gamma Stream ladder (per-strike dealer positioning, walls, regime) as the hero, the chart beside it, cross-market Overview + Watchlist on the RIGHT, and the docket (Econ Calendar) + pre-market movers along the BOTTOM. The terminal-native version of the daily Quorvane Market Brief.</source>
        <translation>以实时墙呈现的每日简报: Gamma Stream 阶梯 (各行权价做市商持仓、墙位、状态) 为主角，旁边是图表，跨市场总览 + 自选列表在右侧，日程 (经济日历) + 盘前异动股在底部。每日 Quorvane 市场简报的终端原生版本。</translation>
    </message>
    <message>
        <source>Chart Fleet</source>
        <translation>图表舰队</translation>
    </message>
    <message>
        <source>The 20-chart wall: ES + NQ execution charts big on the LEFT, an 18-symbol small-multiples wall (index · metals/energy · FX · EUREX · megacaps · ETFs) tiled 6x3 on the RIGHT — every chart pinned to its own live symbol. Stays only while it is the active layout.</source>
        <translation>20 图表墙: ES + NQ 执行图表大尺寸位于左侧，18 品种小图墙 (指数 · 金属/能源 · 外汇 · EUREX · 超大盘股 · ETF) 以 6x3 平铺在右侧 — 每个图表固定到各自的实时品种。仅在其为当前布局时保留。</translation>
    </message>
    <message>
        <source>Portfolio</source>
        <translation>投资组合</translation>
    </message>
    <message>
        <source>Positions + Orders + Account, Correlation, Risk Dashboard + Short Interest</source>
        <translation>持仓 + 订单 + 账户、相关性、风险仪表盘 + 空头持仓</translation>
    </message>
    <message>
        <source>Swing</source>
        <translation>波段</translation>
    </message>
    <message>
        <source>One large chart with the Positions strip below</source>
        <translation>一个大图表，下方是持仓条</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>2x2 multi-chart grid for cross-timeframe study</source>
        <translation>2x2 多图表网格，用于跨周期研究</translation>
    </message>
    <message>
        <source>Earnings Desk</source>
        <translation>财报工作台</translation>
    </message>
    <message>
        <source>Trade-the-print board: a chart hero, analyst expectations + financials left, buyback/dividend signal + insider activity right, and the earnings schedule + live filings tape + new-issue pipeline in a bottom rail</source>
        <translation>交易财报发布的看板: 图表为主角，分析师预期 + 财务数据在左，回购/股息信号 + 内部人交易在右，财报时间表 + 实时申报记录 + 新发行管道在底栏</translation>
    </message>
    <message>
        <source>Morning Brief</source>
        <translation>晨间简报</translation>
    </message>
    <message>
        <source>Pre-open prep board: the overnight briefing centerpiece, session clock + watchlist left, pre-market movers + breadth right, news and the econ/earnings calendars in a full-width bottom rail</source>
        <translation>开盘前准备看板: 隔夜简报居中，时段时钟 + 自选列表在左，盘前异动股 + 市场宽度在右，新闻和经济/财报日历在全宽底栏</translation>
    </message>
    <message>
        <source>Minimal</source>
        <translation>极简</translation>
    </message>
    <message>
        <source>A single chart — build the rest yourself</source>
        <translation>单个图表 — 其余自己搭建</translation>
    </message>
    <message>
        <source>CPI Day</source>
        <translation>CPI 日</translation>
    </message>
    <message>
        <source>The inflation-print desk: the CPI components sheet leads with supercore/food/energy tabbed behind, realized-vs-target inflation + market breakevens left over the calendar + surprise index, the chart under the hero, and the Treasury curve over the Gamma Stream ladder right — how the print reprices rates and dealer gamma</source>
        <translation>通胀数据工作台: CPI 分项表为首，超级核心/食品/能源以标签页置于其后，已实现 vs 目标通胀 + 市场盈亏平衡通胀位于日历 + 意外指数上方，在左侧，图表位于主角下方，国债曲线位于 Gamma Stream 阶梯上方，在右侧 — 数据如何重新定价利率和做市商 gamma</translation>
    </message>
    <message>
        <source>FOMC Day</source>
        <translation>FOMC 日</translation>
    </message>
    <message>
        <source>The Fed-decision desk: the full US rates sheet leads, central-bank speeches + the regulatory wire left over the calendar, the chart under the hero, and the Treasury curve (curve spreads + effective funds rate tabbed) over the funding plumbing (SOFR/QT, net liquidity tabbed) over the Gamma Stream right</source>
        <translation>美联储决议工作台: 完整美国利率表为首，央行讲话 + 监管快讯位于日历上方，在左侧，图表位于主角下方，国债曲线 (曲线利差 + 有效联邦基金利率标签页) 位于融资管道 (SOFR/QT、净流动性标签页) 上方，再位于 Gamma Stream 上方，在右侧</translation>
    </message>
    <message>
        <source>NFP Day</source>
        <translation>非农日</translation>
    </message>
    <message>
        <source>The jobs-Friday desk: the labor-market sheet leads with payrolls/unemployment/wages/JOLTS tabbed behind, weekly claims left over the calendar + surprise index, the chart under the hero, and the Treasury curve over the dollar board over the Gamma Stream right</source>
        <translation>就业周五工作台: 劳动力市场表为首，非农/失业率/工资/JOLTS 以标签页置于其后，每周初请位于日历 + 意外指数上方，在左侧，图表位于主角下方，国债曲线位于美元看板上方，再位于 Gamma Stream 上方，在右侧</translation>
    </message>
    <message>
        <source>OPEX Day</source>
        <translation>OPEX 日</translation>
    </message>
    <message>
        <source>The expiration desk: the Gamma Stream ladder is the hero (walls, regime, per-strike dealer positioning), the expiration calendar + put/call ratio left, the chart under the hero, and the vol complex right — term structure over the realized-vol cone with the forecast tabbed — for quad-witch and monthly opex</source>
        <translation>到期工作台: Gamma Stream 阶梯为主角 (墙位、状态、各行权价做市商持仓)，到期日历 + 看跌/看涨比率在左，图表位于主角下方，波动率组合在右 — 期限结构位于已实现波动率锥上方，预测以标签页呈现 — 适用于四重到期和月度到期</translation>
    </message>
    <message>
        <source>Scorecard</source>
        <translation>评分卡</translation>
    </message>
    <message>
        <source>The decision desk: the Scorecard leads — Piotroski&apos;s nine tests and Altman&apos;s distress score computed on as-filed annuals, each test printing the two figures behind it, revenue and free cash flow drawn as six years of bars — with the Financials Sheet and Corporate Blueprint one tab away, the chart below, and the Street&apos;s ratings over 13F ownership and insider trades on the right. Analysis with its work shown, never advice</source>
        <translation>决策工作台: 评分卡为首 — 基于原始申报年报计算的 Piotroski 九项检验和 Altman 困境评分，每项检验列出其背后的两个数字，营收和自由现金流绘制为六年柱状图 — 财务报表和公司蓝图只需切换一个标签页，图表在下方，华尔街评级位于 13F 持股和内部人交易上方，在右侧。展示过程的分析，绝非投资建议</translation>
    </message>
    <message>
        <source>China</source>
        <translation>中国</translation>
    </message>
    <message>
        <source>The China wall: 4,501 mainland listings as a live quote board — Shanghai and Shenzhen main boards, STAR, B-shares, movers and the limit-up/limit-down tape — with the chart below it and the market clock beside. Opens on the main board and flashes on a real price change, not on a refresh</source>
        <translation>中国墙: 4,501 只大陆上市证券组成的实时报价看板 — 沪深主板、科创板、B 股、异动股和涨停/跌停记录 — 下方是图表，旁边是市场时钟。默认打开主板，只在真实价格变化时闪烁，而非刷新时</translation>
    </message>
    <message>
        <source>US Tape</source>
        <translation>美国行情</translation>
    </message>
    <message>
        <source>The US wall that MOVES: the live tape replayed at session speed — every price a real print, only the clock manufactured, stamped as replay on the glass — as a wall of quote boxes with the DOM ladder and the reconstructed tape beside it. The screen to leave up, and the one to film</source>
        <translation>会动的美国墙: 以时段速度回放的实时成交记录 — 每个价格都是真实成交，只有时钟是合成的，并在屏幕上标注为回放 — 以报价格子墙呈现，旁边是 DOM 阶梯和重建逐笔。适合一直开着的屏幕，也适合拍摄</translation>
    </message>
    <message>
        <source>Europe</source>
        <translation>欧洲</translation>
    </message>
    <message>
        <source>The Europe wall: Amsterdam and Brussels as a live quote board — every Euronext name we carry, priced in euros, movers first — with the market clock beside it. The board&apos;s other European sections are one chip away: Paris, Lisbon, Oslo and the growth market</source>
        <translation>欧洲墙: 阿姆斯特丹和布鲁塞尔的实时报价看板 — 我们覆盖的每只 Euronext 证券，以欧元计价，异动股优先 — 旁边是市场时钟。看板的其他欧洲板块只需点一下: 巴黎、里斯本、奥斯陆和成长板市场</translation>
    </message>
    <message>
        <source>Stock Hunt</source>
        <translation>选股</translation>
    </message>
    <message>
        <source>The discovery desk: the Screener leads — the whole US market on as-filed SEC fundamentals, cycle the named screens, sort any column — and clicking a row walks the entire desk to that company. The Corporate Blueprint and the Financials Sheet sit tabbed beside it, the chart below, ownership + insiders right. Find it, then X-ray it, without typing a ticker</source>
        <translation>发现工作台: 筛选器为首 — 基于原始 SEC 基本面数据覆盖整个美国市场，轮换预设筛选，可按任意列排序 — 点击一行，整个工作台都会切换到该公司。公司蓝图和财务报表以标签页置于旁边，图表在下方，持股 + 内部人在右。先找到它，再透视它，无需输入代码</translation>
    </message>
    <message>
        <source>Blueprint</source>
        <translation>蓝图</translation>
    </message>
    <message>
        <source>The corporate-structure desk: the Blueprint schematic as the hero — parent node over jurisdiction clusters over the full entity ledger, offshore flagged, ownership rail beside it — with the as-filed Financials Sheet tabbed behind and the chart below; 13F ownership + Form 4 insiders + 13D activists left; identity + dividends/buybacks + squeeze risk right. Click a ticker, X-ray the company</source>
        <translation>公司结构工作台: 蓝图示意图为主角 — 母公司节点位于司法管辖区集群上方，再位于完整实体清单上方，离岸实体已标记，持股栏在旁 — 原始申报财务报表以标签页置于其后，图表在下方；13F 持股 + Form 4 内部人 + 13D 激进投资者在左；身份信息 + 股息/回购 + 逼空风险在右。点击代码，透视公司</translation>
    </message>
    <message>
        <source>Financials Lab</source>
        <translation>财务实验室</translation>
    </message>
    <message>
        <source>The as-filed statements grid is the hero — income, balance and cash flow up to eight quarters across, margins + free cash flow computed, YoY and a trend per line, straight from SEC XBRL — over the chart; identity + dividends/buybacks left; the Street&apos;s ratings + short-squeeze risk over 13F ownership + insider trades right</source>
        <translation>原始申报报表网格为主角 — 利润表、资产负债表和现金流量表，最多横跨八个季度，计算利润率 + 自由现金流，每行含同比和趋势，直接来自 SEC XBRL — 位于图表上方；身份信息 + 股息/回购在左；华尔街评级 + 逼空风险位于 13F 持股 + 内部人交易上方，在右</translation>
    </message>
    <message>
        <source>Equity Research</source>
        <translation>股票研究</translation>
    </message>
    <message>
        <source>The full stock tearsheet, opening on the Corporate Blueprint — the company as a radial map: filed subsidiaries by jurisdiction with offshore flagged, 13F holders, counterparties named in its own 10-K, disclosed customer concentration — with the chart, options chain and dealer-gamma book one tab away; identity + financials + dividends/buybacks left; ratings + squeeze risk over ownership + insiders right. Click any ticker and the whole desk follows</source>
        <translation>完整的股票速览，以公司蓝图开场 — 公司的放射状地图: 按司法管辖区列出的申报子公司并标记离岸实体、13F 持有人、其 10-K 中点名的交易对手、披露的客户集中度 — 图表、期权链和做市商 gamma 账簿只需切换一个标签页；身份信息 + 财务数据 + 股息/回购在左；评级 + 逼空风险位于持股 + 内部人上方，在右。点击任意代码，整个工作台随之跟随</translation>
    </message>
    <message>
        <source>Macro Desk</source>
        <translation>宏观工作台</translation>
    </message>
    <message>
        <source>The rates &amp; curve + CPI sheets lead with the Macro Dashboard tabbed beside them and the Yield Curve below; Central Banks + the Economic Calendar left, FX Matrix + Housing right</source>
        <translation>利率 &amp; 曲线 + CPI 表为首，宏观仪表盘以标签页置于旁边，收益率曲线在下方；央行 + 经济日历在左，外汇矩阵 + 住房在右</translation>
    </message>
    <message>
        <source>Energy Desk</source>
        <translation>能源工作台</translation>
    </message>
    <message>
        <source>Physical-power + energy cockpit: the real-time Grid Price Map (NYISO + CAISO zonal LMP, client-side BYOD) as the hero, with EIA inventories, energy-futures COT positioning, a chart for the crude/gas complex, and macro context</source>
        <translation>实体电力 + 能源驾驶舱: 实时电网价格地图 (NYISO + CAISO 分区 LMP，客户端 BYOD) 为主角，配以 EIA 库存、能源期货 COT 持仓、原油/天然气组合图表和宏观背景</translation>
    </message>
    <message>
        <source>Policy Desk</source>
        <translation>政策工作台</translation>
    </message>
    <message>
        <source>The rates &amp; curve sheet leads the center with the Chart tabbed beside it over the Economic Calendar; Central Bank speeches + Regulatory Wire left, Bank Stress + Yield Curve right — the macro-event &amp; policy cockpit</source>
        <translation>利率 &amp; 曲线表位于中央为首，图表以标签页置于旁边，位于经济日历上方；央行讲话 + 监管快讯在左，银行压力 + 收益率曲线在右 — 宏观事件 &amp; 政策驾驶舱</translation>
    </message>
    <message>
        <source>Systemic Risk</source>
        <translation>系统性风险</translation>
    </message>
    <message>
        <source>The &apos;what&apos;s breaking&apos; monitor: Bank Stress + Regulatory left, Vol Term Structure + Yield Curve center, Central Banks + Market Internals right</source>
        <translation>&quot;哪里在崩&quot; 监视器: 银行压力 + 监管在左，波动率期限结构 + 收益率曲线居中，央行 + 市场内部指标在右</translation>
    </message>
    <message>
        <source>Rates Desk</source>
        <translation>利率工作台</translation>
    </message>
    <message>
        <source>Pure rates cockpit: the Treasury curve hero (breakeven + curve-spread tabs), overnight funding plumbing left, credit-spread/CDS context right, and the auction/buyback/debt-cost supply tables along the bottom</source>
        <translation>纯利率驾驶舱: 国债曲线为主角 (盈亏平衡 + 曲线利差标签页)，隔夜融资管道在左，信用利差/CDS 背景在右，拍卖/回购/债务成本供给表在底部</translation>
    </message>
    <message>
        <source>Liquidity</source>
        <translation>流动性</translation>
    </message>
    <message>
        <source>The Fed liquidity &amp; risk sheet leads, with the net-liquidity tide, the stress decomposition and the dealer/funding plumbing tabbed behind it; RRP + fiscal-cash drains left, repo/SOFR + swap lines + money funds right, the rates sheet + M2/bank credit along the bottom</source>
        <translation>美联储流动性 &amp; 风险表为首，净流动性潮汐、压力分解和交易商/融资管道以标签页置于其后；RRP + 财政现金抽水在左，回购/SOFR + 互换额度 + 货币基金在右，利率表 + M2/银行信贷在底部</translation>
    </message>
    <message>
        <source>Econ Data</source>
        <translation>经济数据</translation>
    </message>
    <message>
        <source>Business-cycle board: the labor-market and CPI sheets lead with the live GDP tracker tabbed behind them, the weekly claims/activity/recession stack left, production + the business/consumer pulse right, confidence + data-surprise gauges below</source>
        <translation>商业周期看板: 劳动力市场和 CPI 表为首，实时 GDP 追踪以标签页置于其后，每周初请/活动/衰退组合在左，生产 + 企业/消费者脉搏在右，信心 + 数据意外仪表在下方</translation>
    </message>
    <message>
        <source>Credit Desk</source>
        <translation>信用工作台</translation>
    </message>
    <message>
        <source>Credit-stress cockpit: an IG/HY spread hero, financial-stress gauges + single-name CDS left, bank balance-sheet context right, and a loan-delinquency rail — where is credit cracking</source>
        <translation>信用压力驾驶舱: IG/HY 利差为主角，金融压力仪表 + 单一名称 CDS 在左，银行资产负债表背景在右，以及贷款违约栏 — 信用在哪里出现裂缝</translation>
    </message>
    <message>
        <source>FX Desk</source>
        <translation>外汇工作台</translation>
    </message>
    <message>
        <source>Cross-rate grid hero flanked by currency strength + rate-differential drivers and central-bank policy + cross-border swap-line funding, with regional macro feeds along the bottom</source>
        <translation>交叉汇率网格为主角，两侧是货币强弱 + 利差驱动因素，以及央行政策 + 跨境互换额度融资，区域宏观数据在底部</translation>
    </message>
    <message>
        <source>Risk Monitor</source>
        <translation>风险监视器</translation>
    </message>
    <message>
        <source>The risk-on/risk-off board: a vol-curve hero with positioning, rates + credit left, breadth + sector + FX leadership right, and stress + recession composite gauges below — read the regime at a glance</source>
        <translation>风险偏好/风险规避看板: 波动率曲线为主角并附持仓，利率 + 信用在左，市场宽度 + 板块 + 外汇领涨在右，压力 + 衰退综合仪表在下方 — 一眼读懂市场状态</translation>
    </message>
    <message>
        <source>Labor Desk</source>
        <translation>劳动力工作台</translation>
    </message>
    <message>
        <source>The jobs wall: JOLTS, unemployment, payrolls, participation, wages, hours, temp employment + jobless claims — every labor-market read tiled at once</source>
        <translation>就业墙: JOLTS、失业率、非农、参与率、工资、工时、临时就业 + 初请失业金 — 所有劳动力市场数据一次平铺</translation>
    </message>
    <message>
        <source>Oil &amp;&amp; Energy</source>
        <translation>石油与能源</translation>
    </message>
    <message>
        <source>The crude complex tiled: production/exports/imports/refining supply, Cushing + inventories + demand, and natgas/gasoline/diesel + electricity prices</source>
        <translation>原油组合平铺: 产量/出口/进口/炼油供给、库欣 + 库存 + 需求，以及天然气/汽油/柴油 + 电力价格</translation>
    </message>
    <message>
        <source>Federal Money</source>
        <translation>联邦资金</translation>
    </message>
    <message>
        <source>Where federal money flows: the contract + defense + grant award tapes over the Treasury / debt-composition / auction / debt-cost complex</source>
        <translation>联邦资金流向何处: 合同 + 国防 + 拨款授予记录，位于国债 / 债务构成 / 拍卖 / 债务成本组合上方</translation>
    </message>
    <message>
        <source>Consumer Health</source>
        <translation>消费者健康</translation>
    </message>
    <message>
        <source>The consumer sheet: retail sales beside real PCE by category, income + saving, the Fed&apos;s PCE inflation pair, vehicles + housing, household credit stress and the Michigan sentiment split — CPI components beside it</source>
        <translation>消费者表: 零售销售旁是按类别的实际 PCE、收入 + 储蓄、美联储 PCE 通胀对、汽车 + 住房、家庭信贷压力和密歇根信心分项 — 旁边是 CPI 分项</translation>
    </message>
    <message>
        <source>Ag Balance</source>
        <translation>农产品平衡</translation>
    </message>
    <message>
        <source>The ag sheet: weekly soybean / corn / wheat export net sales (demand) against quarterly grain stocks (supply), plus crop condition and planting/harvest progress, with a chart + Mississippi grain-barge flow</source>
        <translation>农产品表: 每周大豆 / 玉米 / 小麦出口净销售 (需求) 对比季度谷物库存 (供给)，加上作物状况和播种/收获进度，配以图表 + 密西西比谷物驳船流量</translation>
    </message>
    <message>
        <source>Rates &amp;&amp; Curve</source>
        <translation>利率与曲线</translation>
    </message>
    <message>
        <source>The US rates complex on one sheet: policy + the SOFR complex, bills, the whole nominal curve, real yields + breakevens, curve spreads, commercial paper and corporate/mortgage rates</source>
        <translation>美国利率全貌一表呈现: 政策利率 + SOFR 组合、短期国库券、完整名义曲线、实际收益率 + 盈亏平衡、曲线利差、商业票据以及公司/抵押贷款利率</translation>
    </message>
    <message>
        <source>Inflation</source>
        <translation>通胀</translation>
    </message>
    <message>
        <source>CPI on one sheet, headline to the components: food, energy, shelter, core goods and services, transport, education + recreation — the full BLS breakdown</source>
        <translation>CPI 一表呈现，从总体到分项: 食品、能源、住房、核心商品和服务、交通、教育 + 娱乐 — 完整的 BLS 分解</translation>
    </message>
    <message>
        <source>Credit &amp;&amp; Funding</source>
        <translation>信用与融资</translation>
    </message>
    <message>
        <source>Credit &amp; bank stress on one sheet: corporate spreads by rating, charge-offs + delinquencies by loan type, SLOOS lending standards, commercial paper and the bank balance sheet</source>
        <translation>信用 &amp; 银行压力一表呈现: 按评级的公司利差、按贷款类型的核销 + 违约、SLOOS 贷款标准、商业票据和银行资产负债表</translation>
    </message>
    <message>
        <source>Energy &amp;&amp; Power</source>
        <translation>能源与电力</translation>
    </message>
    <message>
        <source>The power &amp; fuels sheet: US generation by fuel (coal / gas / nuclear / wind / solar / hydro), retail electricity by sector, and the fuel-price complex from Brent to the pump</source>
        <translation>电力 &amp; 燃料表: 按燃料划分的美国发电量 (煤 / 天然气 / 核电 / 风电 / 太阳能 / 水电)、按部门的电力零售价格，以及从布伦特到加油站的燃料价格组合</translation>
    </message>
    <message>
        <source>Global Macro</source>
        <translation>全球宏观</translation>
    </message>
    <message>
        <source>The rates &amp; curve + CPI sheets lead the center with the World Map tabbed beside them; Breadth + Internals left, Macro Dashboard + Yield Curve right, Sector Treemap + Econ Calendar + FX bottom</source>
        <translation>利率 &amp; 曲线 + CPI 表位于中央为首，世界地图以标签页置于旁边；市场宽度 + 内部指标在左，宏观仪表盘 + 收益率曲线在右，板块树状图 + 经济日历 + 外汇在底部</translation>
    </message>
    <message>
        <source>Geo Risk</source>
        <translation>地缘风险</translation>
    </message>
    <message>
        <source>Geopolitical hazard + sanctions map over the risk-premium stack it feeds — financial stress, credit spreads, the vol curve and safe-haven currency flows</source>
        <translation>地缘政治风险 + 制裁地图，位于其影响的风险溢价组合上方 — 金融压力、信用利差、波动率曲线和避险货币流动</translation>
    </message>
    <message>
        <source>Trade Flows</source>
        <translation>贸易流</translation>
    </message>
    <message>
        <source>Maritime chokepoints + production-geography map over the trade-balance, currency and futures-positioning lens — where physical flows meet price</source>
        <translation>海上咽喉要道 + 生产地理地图，位于贸易差额、货币和期货持仓视角上方 — 实物流动与价格交汇之处</translation>
    </message>
    <message>
        <source>Energy Geo</source>
        <translation>能源地理</translation>
    </message>
    <message>
        <source>Refinery/LNG/fab infrastructure map over the physical-power grid, inventories, a crude/gas chart and energy-futures positioning</source>
        <translation>炼厂/LNG/晶圆厂基础设施地图，位于实体电网、库存、原油/天然气图表和能源期货持仓上方</translation>
    </message>
    <message>
        <source>FX Flows</source>
        <translation>外汇流</translation>
    </message>
    <message>
        <source>Financial-center index map over the cross-rate grid, rate-differential drivers, dollar-funding swap taps and central-bank policy stance</source>
        <translation>金融中心指数地图，位于交叉汇率网格、利差驱动因素、美元融资互换额度和央行政策立场上方</translation>
    </message>
    <message>
        <source>Risk Regime</source>
        <translation>风险状态</translation>
    </message>
    <message>
        <source>World-sessions + macro-HUD map over the risk-on/risk-off read — vol curve, credit spreads, single-name CDS, put/call and recession odds</source>
        <translation>全球时段 + 宏观 HUD 地图，位于风险偏好/风险规避研判上方 — 波动率曲线、信用利差、单一名称 CDS、看跌/看涨和衰退概率</translation>
    </message>
    <message>
        <source>Euro Macro</source>
        <translation>欧元区宏观</translation>
    </message>
    <message>
        <source>Germany / France / Italy / Spain on one sheet — industrial production, producer prices, HICP and unemployment, every row read against the euro-area aggregate beside it</source>
        <translation>德国 / 法国 / 意大利 / 西班牙一表呈现 — 工业生产、生产者价格、HICP 和失业率，每一行都对照旁边的欧元区汇总数据</translation>
    </message>
    <message>
        <source>EM Macro</source>
        <translation>新兴市场宏观</translation>
    </message>
    <message>
        <source>Emerging markets on one sheet: growth, inflation, current account and government debt read across China / India / Brazil / Indonesia / Mexico / Turkey / South Africa / Korea — IMF WEO</source>
        <translation>新兴市场一表呈现: 增长、通胀、经常账户和政府债务，横跨中国 / 印度 / 巴西 / 印尼 / 墨西哥 / 土耳其 / 南非 / 韩国 — IMF WEO</translation>
    </message>
    <message>
        <source>Euro Desk</source>
        <translation>欧元工作台</translation>
    </message>
    <message>
        <source>The euro complex on one sheet: the ECB policy corridor + €STR, both euro yield curves at eleven tenors each (AAA and all-governments, so the periphery premium reads off the gap), fourteen EUR crosses, and euro-area HICP</source>
        <translation>欧元组合一表呈现: ECB 政策利率走廊 + €STR、两条欧元收益率曲线各含十一个期限 (AAA 和全部政府债，外围溢价从差距中读出)、十四个 EUR 交叉汇率，以及欧元区 HICP</translation>
    </message>
    <message>
        <source>Sovereign Debt</source>
        <translation>主权债务</translation>
    </message>
    <message>
        <source>Government debt to GDP on one sheet — the G7, Spain + Korea, the big emerging markets and the euro-area aggregate, IMF WEO; the stock side of the sovereign trio, same economies row for row as the fiscal + current-account boards</source>
        <translation>政府债务占 GDP 一表呈现 — G7、西班牙 + 韩国、主要新兴市场和欧元区汇总，IMF WEO；主权三件套中的存量部分，与财政 + 经常账户看板逐行对应相同经济体</translation>
    </message>
    <message>
        <source>Euro FX</source>
        <translation>欧元外汇</translation>
    </message>
    <message>
        <source>ECB daily reference exchange rates — EUR vs USD / GBP / JPY / CHF / AUD / CAD majors + CNY / SEK / NOK and EM MXN / ZAR / TRY, the euro-cross board</source>
        <translation>ECB 每日参考汇率 — EUR 对 USD / GBP / JPY / CHF / AUD / CAD 主要货币 + CNY / SEK / NOK 以及新兴市场 MXN / ZAR / TRY，欧元交叉汇率看板</translation>
    </message>
    <message>
        <source>Fiscal Balance</source>
        <translation>财政余额</translation>
    </message>
    <message>
        <source>Fiscal balance, % of GDP — deficit or surplus for the same economies as the Sovereign Debt board, row for row, IMF WEO; the flow that builds the debt stock</source>
        <translation>财政余额，占 GDP % — 与主权债务看板相同经济体的赤字或盈余，逐行对应，IMF WEO；累积成债务存量的流量</translation>
    </message>
    <message>
        <source>Current Account</source>
        <translation>经常账户</translation>
    </message>
    <message>
        <source>External balance — current account, % of GDP, for the same economies as the debt + fiscal boards, row for row; the third leg of the sovereign trio, IMF WEO</source>
        <translation>外部平衡 — 经常账户，占 GDP %，与债务 + 财政看板相同的经济体，逐行对应；主权三件套的第三条腿，IMF WEO</translation>
    </message>
    <message>
        <source>Euro Compare</source>
        <translation>欧元区对比</translation>
    </message>
    <message>
        <source>Peer-overlay view: DE / FR / IT / ES industrial production on ONE multi-line chart (legend + per-country pills + all-series hover) beside the member-state sheet - industrial production, producer prices, HICP and unemployment for the same four and the euro area on shared columns</source>
        <translation>同业叠加视图: 德 / 法 / 意 / 西工业生产绘于一张多线图上 (图例 + 各国标签 + 全序列悬停)，旁边是成员国表 - 相同四国和欧元区的工业生产、生产者价格、HICP 和失业率，共用相同的列</translation>
    </message>
    <message>
        <source>Crypto Desk</source>
        <translation>加密工作台</translation>
    </message>
    <message>
        <source>Crypto BYOD cockpit: Chart center, Deribit options IV term structure right, multi-exchange perp funding rail bottom — streams live from your own exchange connections</source>
        <translation>加密 BYOD 驾驶舱: 图表居中，Deribit 期权 IV 期限结构在右，多交易所永续资金费率栏在底部 — 从你自己的交易所连接实时推送</translation>
    </message>
    <message>
        <source>Research</source>
        <translation>研究</translation>
    </message>
    <message>
        <source>Chart + News Feed + Economic Calendar + Earnings + Scanner</source>
        <translation>图表 + 新闻资讯 + 经济日历 + 财报 + 扫描器</translation>
    </message>
    <message>
        <source>Scanner</source>
        <translation>扫描器</translation>
    </message>
    <message>
        <source>Signal Scanner left, Chart + News right</source>
        <translation>信号扫描器在左，图表 + 新闻在右</translation>
    </message>
    <message>
        <source>Penny Stocks</source>
        <translation>低价股</translation>
    </message>
    <message>
        <source>Short Squeeze</source>
        <translation>逼空</translation>
    </message>
    <message>
        <source>Squeeze workspace: Short Sale Heat Map + Reg SHO (threshold/SSR) + FTD Pressure + Trading Halts, with Chart + Catalyst Feed — every clean SRO short-data feed in one wall</source>
        <translation>逼空工作区: 卖空热力图 + Reg SHO (门槛名单/SSR) + FTD 压力 + 交易暂停，配以图表 + 催化剂资讯 — 所有干净的 SRO 卖空数据集中在一面墙上</translation>
    </message>
    <message>
        <source>Quant Desk</source>
        <translation>量化工作台</translation>
    </message>
    <message>
        <source>Stat-arb cockpit: a pairs scanner over its live spread, regime + correlation context left, cointegration + dynamic hedge ratio right, and spread/causality/regime diagnostics across the bottom</source>
        <translation>统计套利驾驶舱: 配对扫描器位于其实时价差上方，状态 + 相关性背景在左，协整 + 动态对冲比率在右，价差/因果/状态诊断横跨底部</translation>
    </message>
    <message>
        <source>M&amp;&amp;A &amp;&amp; Catalysts</source>
        <translation>并购与催化剂</translation>
    </message>
    <message>
        <source>The deal + catalyst desk: going-private, tender offers, 13G stakes, late filers and drug shortages as ONE sheet, newest first, beside activist 13D + the IPO pipeline and the live filings, halts and corporate-action feeds</source>
        <translation>交易 + 催化剂工作台: 私有化、要约收购、13G 持股、逾期申报和药品短缺合为一张表，最新在前，旁边是激进投资者 13D + IPO 管道，以及实时申报、暂停和公司行动资讯</translation>
    </message>
    <message>
        <source>Filings Radar</source>
        <translation>申报雷达</translation>
    </message>
    <message>
        <source>Every EDGAR full-text 8-K/10-K signal on one sheet, newest first: buybacks, spin-offs and bond issuance (catalysts) with Chapter 11, restatements, going concern and material weakness (distress) - one keypress switches between them</source>
        <translation>所有 EDGAR 全文 8-K/10-K 信号一表呈现，最新在前: 回购、分拆和债券发行 (催化剂)，以及破产第11章、财务重述、持续经营疑虑和重大缺陷 (困境) - 一键切换</translation>
    </message>
    <message>
        <source>Fiscal &amp;&amp; Gov</source>
        <translation>财政与政府</translation>
    </message>
    <message>
        <source>Federal fiscal + government-spend wall: foreign UST holdings + corporate profits beside federal award tapes — health / homeland / NASA / transportation contracts + clinical-trial setbacks</source>
        <translation>联邦财政 + 政府支出墙: 外国持有美债 + 企业利润，旁边是联邦授予记录 — 卫生 / 国土安全 / NASA / 交通合同 + 临床试验挫折</translation>
    </message>
    <message>
        <source>Order Flow</source>
        <translation>订单流</translation>
    </message>
    <message>
        <source>Quorvane</source>
        <translation>Quorvane</translation>
    </message>
    <message>
        <source>The signature Quorvane cockpit: the order-flow DOM (heatmap + cumulative delta) the hero on the LEFT, a Footprint chart top-RIGHT, and the Gamma Stream ladder bottom-RIGHT — dealer gamma on the same screen as the DOM and footprint</source>
        <translation>标志性的 Quorvane 驾驶舱: 订单流 DOM (热力图 + 累积 delta) 为主角位于左侧，足迹图在右上，Gamma Stream 阶梯在右下 — 做市商 gamma 与 DOM 和足迹图同屏</translation>
    </message>
    <message>
        <source>Multi-DOM</source>
        <translation>多 DOM</translation>
    </message>
    <message>
        <source>Four live depth ladders side by side — ES · NQ · QQQ · SPY — each on its own symbol: the multi-instrument scalping wall</source>
        <translation>四个实时深度阶梯并排 — ES · NQ · QQQ · SPY — 各自对应自己的品种: 多品种剥头皮墙</translation>
    </message>
    <message>
        <source>Scalper</source>
        <translation>剥头皮</translation>
    </message>
    <message>
        <source>Smart Money</source>
        <translation>聪明钱</translation>
    </message>
    <message>
        <source>Follow-the-big-money desk: a chart hero with the short-positioning stack, 13F ownership, activist stakes, insider trades, COT futures positioning and fund flows — click any name to chart it</source>
        <translation>追踪大资金工作台: 图表为主角，配以空头持仓组合、13F 持股、激进投资者持股、内部人交易、COT 期货持仓和资金流 — 点击任意名称即可绘图</translation>
    </message>
    <message>
        <source>Footprint</source>
        <translation>足迹图</translation>
    </message>
    <message>
        <source>Full-screen Footprint order-flow</source>
        <translation>全屏足迹图订单流</translation>
    </message>
    <message>
        <source>DOM Only</source>
        <translation>仅 DOM</translation>
    </message>
    <message>
        <source>GEX Board</source>
        <translation>GEX 看板</translation>
    </message>
    <message>
        <source>Four Gamma Stream panels in a 2x2 — ES and NQ, spot ladders on top, level history below — and any panel repoints to any book in the picker: gold, the Dow, bonds, crypto, the big single names</source>
        <translation>四个 Gamma Stream 面板 2x2 排列 — ES 和 NQ，上方为现货阶梯，下方为价位历史 — 任意面板可在选择器中重新指向任意账簿: 黄金、道指、债券、加密、大型个股</translation>
    </message>
    <message>
        <source>Options Desk</source>
        <translation>期权工作台</translation>
    </message>
    <message>
        <source>The Options Chain sheet leads the center (full NBBO + IV + greeks; Strategy Builder + Pin Risk tabbed) with the chart below; Vol Term over the chain-derived IV Surface left; Greeks over dealer gamma over the realized-vol cone right — implied, quoted and positioned vol on one screen</source>
        <translation>期权链表位于中央为首 (完整 NBBO + IV + 希腊值；策略构建器 + 钉住风险标签页)，图表在下方；波动率期限位于链推导的 IV 曲面上方，在左；希腊值位于做市商 gamma 上方，再位于已实现波动率锥上方，在右 — 隐含、报价和持仓波动率同屏</translation>
    </message>
    <message>
        <source>Options Analyst</source>
        <translation>期权分析师</translation>
    </message>
    <message>
        <source>The single-name workstation: pick one underlying and read everything computed for it — the full chain (Strategy Builder + Payoff tabbed) over its chart, the IV surface over portfolio greeks with the what-if slide, and the name&apos;s OWN dealer-gamma book over the greeks dashboard. Follows the symbol: the megacaps, AMD, COIN, MSTR, NFLX and the index ETFs all carry a live chain and a gamma book</source>
        <translation>单一标的工作站: 选择一个标的，查看为其计算的一切 — 完整期权链 (策略构建器 + 损益图标签页) 位于其图表上方，IV 曲面位于组合希腊值及假设滑动上方，该标的自身的做市商 gamma 账簿位于希腊值仪表盘上方。跟随品种: 超大盘股、AMD、COIN、MSTR、NFLX 和指数 ETF 均有实时期权链和 gamma 账簿</translation>
    </message>
    <message>
        <source>Volatility Desk</source>
        <translation>波动率工作台</translation>
    </message>
    <message>
        <source>VIX term structure (the curve) as the hero over Put/Call, the chain-derived IV Surface over the realized-vol cone left, and dealer gamma over the policy stream right — implied vol beside positioned vol, with the macro-event docket one tab away</source>
        <translation>VIX 期限结构 (曲线) 为主角，位于看跌/看涨上方，链推导的 IV 曲面位于已实现波动率锥上方，在左，做市商 gamma 位于政策流上方，在右 — 隐含波动率与持仓波动率并列，宏观事件日程只需切换一个标签页</translation>
    </message>
    <message>
        <source>Review Desk</source>
        <translation>复盘工作台</translation>
    </message>
    <message>
        <source>The post-session review board: the Journal Board (blotter + analytics + Report Card export) as the hero, the Playbook Tree over the Trade Plan on the LEFT — what the trade was supposed to be — and the chart over the Commander Profile process metrics on the RIGHT. Click a blotter row&apos;s SHOW ON CHART to jump the chart to that trade&apos;s fills; REPLAY on the row opens that trade&apos;s Game Film over the desk</source>
        <translation>收盘后复盘看板: 交易日志看板 (交易记录 + 分析 + 成绩单导出) 为主角，策略手册树位于交易计划上方，在左侧 — 这笔交易本应是什么 — 图表位于指挥官档案过程指标上方，在右侧。点击交易记录行的 SHOW ON CHART 可将图表跳转到该笔交易的成交；行上的 REPLAY 会在工作台上打开该笔交易的比赛录像</translation>
    </message>
    <message>
        <source>Save the current panel arrangement under a name you can reload later</source>
        <translation>以名称保存当前面板排列，以便日后重新加载</translation>
    </message>
    <message>
        <source>Trading</source>
        <translation>交易</translation>
    </message>
    <message>
        <source>Orderflow</source>
        <translation>订单流</translation>
    </message>
    <message>
        <source>Desk 1  (Ctrl+1) — empty</source>
        <translation>工作台 1  (Ctrl+1) — 空</translation>
    </message>
    <message>
        <source>Desk 2  (Ctrl+2) — empty</source>
        <translation>工作台 2  (Ctrl+2) — 空</translation>
    </message>
    <message>
        <source>Desk 3  (Ctrl+3) — empty</source>
        <translation>工作台 3  (Ctrl+3) — 空</translation>
    </message>
    <message>
        <source>Desk 4  (Ctrl+4) — empty</source>
        <translation>工作台 4  (Ctrl+4) — 空</translation>
    </message>
    <message>
        <source>Desk 5  (Ctrl+5) — empty</source>
        <translation>工作台 5  (Ctrl+5) — 空</translation>
    </message>
    <message>
        <source>Desk 6  (Ctrl+6) — empty</source>
        <translation>工作台 6  (Ctrl+6) — 空</translation>
    </message>
    <message>
        <source>Desk 7  (Ctrl+7) — empty</source>
        <translation>工作台 7  (Ctrl+7) — 空</translation>
    </message>
    <message>
        <source>Desk 8  (Ctrl+8) — empty</source>
        <translation>工作台 8  (Ctrl+8) — 空</translation>
    </message>
    <message>
        <source>Desk 9  (Ctrl+9) — empty</source>
        <translation>工作台 9  (Ctrl+9) — 空</translation>
    </message>
    <message>
        <source>Which desk the terminal opens on every launch — or restore whatever you had open last time</source>
        <translation>终端每次启动时打开哪个工作台 — 或者恢复你上次打开的内容</translation>
    </message>
    <message>
        <source>Float every open panel, tiled across all connected monitors</source>
        <translation>将所有打开的面板浮动出来，平铺到所有已连接的显示器上</translation>
    </message>
    <message>
        <source>Command Center (Multi-Monitor)</source>
        <translation>指挥中心 (多显示器)</translation>
    </message>
    <message>
        <source>The dense cockpit spread across monitors — order flow + execution on monitor 1, world map + macro context on monitor 2, deep analytics on monitor 3. Each panel a pre-sized detached window (degrades to 1-2 monitors gracefully).</source>
        <translation>横跨多台显示器的密集驾驶舱 — 订单流 + 执行在显示器 1，世界地图 + 宏观背景在显示器 2，深度分析在显示器 3。每个面板都是预设尺寸的分离窗口 (可平滑降级到 1-2 台显示器)。</translation>
    </message>
    <message>
        <source>Trading Trifecta</source>
        <translation>交易三件套</translation>
    </message>
    <message>
        <source>Charts on monitor 1, order-flow on monitor 2, macro on monitor 3</source>
        <translation>图表在显示器 1，订单流在显示器 2，宏观在显示器 3</translation>
    </message>
    <message>
        <source>Dual: Chart + Flow</source>
        <translation>双屏: 图表 + 订单流</translation>
    </message>
    <message>
        <source>&amp;Add Study</source>
        <translation>添加指标(&amp;A)</translation>
    </message>
    <message>
        <source>Chart &amp;Presets</source>
        <translation>图表预设(&amp;P)</translation>
    </message>
    <message>
        <source>1-Min Scalp</source>
        <translation>1分钟剥头皮</translation>
    </message>
    <message>
        <source>Order Flow Micro</source>
        <translation>订单流微观</translation>
    </message>
    <message>
        <source>Macro Swing</source>
        <translation>宏观波段</translation>
    </message>
    <message>
        <source>Auto-TA Read</source>
        <translation>自动技术分析</translation>
    </message>
    <message>
        <source>Mean Reversion</source>
        <translation>均值回归</translation>
    </message>
    <message>
        <source>Trend Day</source>
        <translation>趋势日</translation>
    </message>
    <message>
        <source>Gamma Lens</source>
        <translation>Gamma 透镜</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>SMA — Simple MA</source>
        <translation>SMA — 简单移动平均</translation>
    </message>
    <message>
        <source>EMA — Exponential MA</source>
        <translation>EMA — 指数移动平均</translation>
    </message>
    <message>
        <source>VWAP</source>
        <translation>VWAP</translation>
    </message>
    <message>
        <source>Trend Architect</source>
        <translation>趋势架构师</translation>
    </message>
    <message>
        <source>ADX / DMI</source>
        <translation>ADX / DMI</translation>
    </message>
    <message>
        <source>Supertrend</source>
        <translation>Supertrend</translation>
    </message>
    <message>
        <source>Parabolic SAR</source>
        <translation>抛物线 SAR</translation>
    </message>
    <message>
        <source>Momentum</source>
        <translation>动量</translation>
    </message>
    <message>
        <source>RSI (Wilder)</source>
        <translation>RSI (Wilder)</translation>
    </message>
    <message>
        <source>MACD</source>
        <translation>MACD</translation>
    </message>
    <message>
        <source>Stochastic</source>
        <translation>随机指标</translation>
    </message>
    <message>
        <source>MFI</source>
        <translation>MFI</translation>
    </message>
    <message>
        <source>CCI</source>
        <translation>CCI</translation>
    </message>
    <message>
        <source>Williams %R</source>
        <translation>Williams %R</translation>
    </message>
    <message>
        <source>Bar Delta</source>
        <translation>K线 Delta</translation>
    </message>
    <message>
        <source>Cumulative Delta</source>
        <translation>累积 Delta</translation>
    </message>
    <message>
        <source>Climax RSI</source>
        <translation>高潮 RSI</translation>
    </message>
    <message>
        <source>Volatility</source>
        <translation>波动率</translation>
    </message>
    <message>
        <source>Forecast Cone</source>
        <translation>预测锥</translation>
    </message>
    <message>
        <source>Sigma Bands</source>
        <translation>Sigma 通道</translation>
    </message>
    <message>
        <source>Bollinger Bands</source>
        <translation>布林带</translation>
    </message>
    <message>
        <source>Keltner Channels</source>
        <translation>肯特纳通道</translation>
    </message>
    <message>
        <source>ATR</source>
        <translation>ATR</translation>
    </message>
    <message>
        <source>Donchian Channels</source>
        <translation>唐奇安通道</translation>
    </message>
    <message>
        <source>Trade</source>
        <translation>交易</translation>
    </message>
    <message>
        <source>R:R Planner</source>
        <translation>风险回报规划器</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>期权</translation>
    </message>
    <message>
        <source>Greeks Profile</source>
        <translation>希腊值剖面</translation>
    </message>
    <message>
        <source>Option Payoff</source>
        <translation>期权损益</translation>
    </message>
    <message>
        <source>Delta Cone</source>
        <translation>Delta 锥</translation>
    </message>
    <message>
        <source>Vega Cone</source>
        <translation>Vega 锥</translation>
    </message>
    <message>
        <source>Auto TA</source>
        <translation>自动技术分析</translation>
    </message>
    <message>
        <source>Swing Structure</source>
        <translation>摆动结构</translation>
    </message>
    <message>
        <source>Auto S/R Zones</source>
        <translation>自动支撑/阻力区</translation>
    </message>
    <message>
        <source>Session Levels</source>
        <translation>时段价位</translation>
    </message>
    <message>
        <source>Session VWAP Bands</source>
        <translation>时段 VWAP 通道</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>成交量</translation>
    </message>
    <message>
        <source>OBV</source>
        <translation>OBV</translation>
    </message>
    <message>
        <source>Derived</source>
        <translation>衍生</translation>
    </message>
    <message>
        <source>HTF Moving Average</source>
        <translation>高周期移动平均</translation>
    </message>
    <message>
        <source>MA of Another Study</source>
        <translation>另一指标的移动平均</translation>
    </message>
    <message>
        <source>Quorvane Ravoziv</source>
        <translation>Quorvane Ravoziv</translation>
    </message>
    <message>
        <source>A paper desk that rests orders in front of the morning walls and the overnight range, manages the bracket, journals every trade with a note. Armed by you; simulated fills.</source>
        <translation>一个模拟盘工作台，在早盘墙位和隔夜区间前挂单，管理括号单，并为每笔交易记录日志和备注。由你启用；模拟成交。</translation>
    </message>
    <message>
        <source>Open the Broker Connections dialog — edit credentials, plant URLs, account routing, session schedule, and recovery tunables.</source>
        <translation>打开经纪商连接对话框 — 编辑凭据、服务器 URL、账户路由、时段计划和恢复参数。</translation>
    </message>
    <message>
        <source>Request historical bars from the Rithmic history plant and watch the replies.</source>
        <translation>从 Rithmic 历史服务器请求历史K线并查看回复。</translation>
    </message>
    <message>
        <source>Desk %1  (Ctrl+%1) — empty</source>
        <translation>工作台 %1  (Ctrl+%1) — 空</translation>
    </message>
    <message>
        <source>Pop Active Panel → Monitor %1</source>
        <translation>弹出当前面板 → 显示器 %1</translation>
    </message>
    <message>
        <source>Language. Panels, menus and the chrome are translated; tickers, exchange codes and column headings stay as they are — nobody translates &apos;bid&apos;.</source>
        <translation>语言。面板、菜单和界面框架均已翻译；代码、交易所代码和列标题保持原样 — 没人会翻译 &apos;bid&apos;。</translation>
    </message>
    <message>
        <source>Switch between dark and light chrome (Ctrl+Shift+L). Dark is the default; your choice is remembered.</source>
        <translation>在深色和浅色界面之间切换 (Ctrl+Shift+L)。默认为深色；你的选择会被记住。</translation>
    </message>
    <message>
        <source>Published scores computed on as-filed SEC annuals, with every input shown. Analysis, not investment advice.</source>
        <translation>基于原始申报 SEC 年报计算的公开评分，列出所有输入。仅为分析，非投资建议。</translation>
    </message>
    <message>
        <source>Screen the whole US market on as-filed SEC fundamentals, then click a row to walk the desk to that company.</source>
        <translation>基于原始申报 SEC 基本面筛选整个美国市场，然后点击一行，将工作台切换到该公司。</translation>
    </message>
    <message>
        <source>The company as a drawn schematic: every filed subsidiary with its jurisdiction, offshore entities flagged, and who holds the shares.</source>
        <translation>以示意图呈现的公司: 每个申报子公司及其司法管辖区，标记离岸实体，以及谁持有股份。</translation>
    </message>
    <message>
        <source>As-filed SEC statements, up to eight quarters across, with margins, free cash flow, YoY and a trend per line.</source>
        <translation>原始申报 SEC 报表，最多横跨八个季度，含利润率、自由现金流、同比和每行趋势。</translation>
    </message>
    <message>
        <source>Every scanned stock scored 0-100 with the components printed</source>
        <translation>每只扫描的股票评分 0-100，并列出各组成部分</translation>
    </message>
    <message>
        <source>Per-strike dealer gamma: walls, flip, regime. Click again for another independent panel pinned to a different book.</source>
        <translation>各行权价做市商 gamma: 墙位、翻转点、状态。再次点击可添加另一个固定到不同账簿的独立面板。</translation>
    </message>
    <message>
        <source>Click for the message monitor — everything the terminal has said this session, timestamped.</source>
        <translation>点击打开消息监视器 — 本次会话终端说过的所有内容，带时间戳。</translation>
    </message>
    <message>
        <source>The saved layout you&apos;re on. Ctrl+1..9 switch desks; assign them under Presets ▸ My Layouts ▸ Assign Current to Desk.</source>
        <translation>你当前所在的已保存布局。Ctrl+1..9 切换工作台；在 预设 ▸ 我的布局 ▸ 将当前布局分配给工作台 中分配。</translation>
    </message>
    <message>
        <source>ALERTS  0 ARMED</source>
        <translation>预警  0 已启用</translation>
    </message>
    <message>
        <source>UI chrome sounds on/off — clicks, tabs and menus (event sounds: Settings → Audio). Right-click: ambient bed / boot theater / Sound Lab.</source>
        <translation>界面音效开/关 — 点击、标签页和菜单 (事件音效: 设置 → 音频)。右键: 环境背景音 / 启动特效 / 声音实验室。</translation>
    </message>
    <message>
        <source>○ Tape</source>
        <translation>○ 行情音</translation>
    </message>
    <message>
        <source>Market tape audio is OFF — click to hear the tape: per-tick up/down sounds for the active symbol, intensity rides the pace. Volume: Settings → Audio, Market tape.</source>
        <translation>行情音频已关闭 — 点击收听行情: 当前品种每个 tick 的涨/跌声音，强度随节奏变化。音量: 设置 → 音频，行情音。</translation>
    </message>
    <message>
        <source>● Squawk</source>
        <translation>● 播报</translation>
    </message>
    <message>
        <source>Market squawk is ON — fills, stops and alert breaks are spoken. Click to silence. Knobs: Settings → Voice.</source>
        <translation>行情播报已开启 — 成交、止损和预警触发都会语音播报。点击静音。选项: 设置 → 语音。</translation>
    </message>
    <message>
        <source>ES &lt;CHART&gt;   /   BUY 100 ES &lt;GO&gt;   /   ALERT ES 5850 &lt;GO&gt;</source>
        <translation>ES &lt;CHART&gt;   /   BUY 100 ES &lt;GO&gt;   /   ALERT ES 5850 &lt;GO&gt;</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>图表</translation>
    </message>
    <message>
        <source>Explain this panel — the ship tells you what it is and how to read it</source>
        <translation>解释此面板 — 飞船告诉你它是什么以及如何解读</translation>
    </message>
    <message>
        <source>TPO</source>
        <translation>TPO</translation>
    </message>
    <message>
        <source>Zev ode Vaze</source>
        <translation>Zev ode Vaze</translation>
    </message>
    <message>
        <source>Push-to-talk to speak.</source>
        <translation>按住说话。</translation>
    </message>
    <message>
        <source>Ask me about the desk, a level, or a term. Hold push-to-talk to speak, or click Chat to type.</source>
        <translation>问我关于工作台、价位或术语的问题。按住说话键讲话，或点击聊天输入文字。</translation>
    </message>
    <message>
        <source>Click to talk: click once, speak a command, click again to stop. Or hold the push-to-talk key. Right-click for options.</source>
        <translation>点击说话: 点击一次，说出命令，再次点击停止。或按住按键说话。右键查看选项。</translation>
    </message>
    <message>
        <source>Command Palette</source>
        <translation>命令面板</translation>
    </message>
    <message>
        <source>Sign in to Quorvane</source>
        <translation>登录 Quorvane</translation>
    </message>
    <message>
        <source>DOM</source>
        <translation>DOM</translation>
    </message>
    <message>
        <source>Ladder clicks place LIMIT orders at the clicked price; BUY/SELL send market. TP/SL header chips attach a bracket to every entry.</source>
        <translation>点击阶梯在所点价格挂限价单；BUY/SELL 发送市价单。TP/SL 标题按钮会为每次入场附加括号单。</translation>
    </message>
    <message>
        <source>Hedge: Off</source>
        <translation>对冲: 关</translation>
    </message>
    <message>
        <source>Cancel every working order on this symbol. Click an order chip on the ladder to cancel just that one.</source>
        <translation>撤销此品种的所有挂单。点击阶梯上的订单标签可只撤销那一笔。</translation>
    </message>
    <message>
        <source>Hedging OFF (default): fills NET like a real futures account — a closing fill arms no new bracket, and the position&apos;s TP/SL shrink and cancel as it closes. Prop-firm evals expect this.
Hedging ON: every click is its own bracketed entry, so opposing working orders can re-fill you both ways around a flat position.
Account-wide switch — it applies to every ladder and ticket.</source>
        <translation>对冲关闭 (默认): 成交按净额计算，如同真实期货账户 — 平仓成交不会启用新的括号单，持仓的 TP/SL 会随平仓缩减并撤销。自营公司考核要求如此。
对冲开启: 每次点击都是独立的带括号单入场，因此反向挂单可能在平仓后从两个方向再次成交。
账户级开关 — 适用于所有阶梯和下单票。</translation>
    </message>
    <message>
        <source>NO BROKER</source>
        <translation>无经纪商</translation>
    </message>
    <message>
        <source>PAPER</source>
        <translation>模拟盘</translation>
    </message>
    <message>
        <source>Central Banks</source>
        <translation>央行</translation>
    </message>
    <message>
        <source>Regulatory</source>
        <translation>监管</translation>
    </message>
    <message>
        <source>Bank Stress</source>
        <translation>银行压力</translation>
    </message>
    <message>
        <source>© Quorvane Trading</source>
        <translation>© Quorvane Trading</translation>
    </message>
    <message>
        <source>Watchlist</source>
        <translation>自选列表</translation>
    </message>
    <message>
        <source>LOADING WORKSPACE</source>
        <translation>正在加载工作区</translation>
    </message>
    <message>
        <source>Chg</source>
        <translation>涨跌</translation>
    </message>
    <message>
        <source>%Chg</source>
        <translation>涨跌%</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>开盘</translation>
    </message>
    <message>
        <source>High</source>
        <translation>最高</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>最低</translation>
    </message>
    <message>
        <source>Volm</source>
        <translation>成交量</translation>
    </message>
    <message>
        <source>Delta</source>
        <translation>Delta</translation>
    </message>
    <message>
        <source>Gamma Stream</source>
        <translation>Gamma Stream</translation>
    </message>
    <message>
        <source>Correlated Markets</source>
        <translation>相关市场</translation>
    </message>
    <message>
        <source>Applied &quot;%1&quot; workspace</source>
        <translation>已应用 &quot;%1&quot; 工作区</translation>
    </message>
    <message>
        <source>Hedge: ON</source>
        <translation>对冲: 开</translation>
    </message>
    <message>
        <source>AWAITING GAMMA</source>
        <translation>等待 GAMMA</translation>
    </message>
    <message>
        <source>Dealer positioning refreshes about every minute</source>
        <translation>做市商持仓约每分钟刷新一次</translation>
    </message>
    <message>
        <source>CORRELATED MARKETS — %1</source>
        <translation>相关市场 — %1</translation>
    </message>
    <message>
        <source>CORRELATED COMPLEX</source>
        <translation>相关板块</translation>
    </message>
    <message>
        <source> — r %1/%2 joined min, r30 %3/%4</source>
        <translation> — r %1/%2 联合分钟，r30 %3/%4</translation>
    </message>
    <message>
        <source>outperforming</source>
        <translation>跑赢</translation>
    </message>
    <message>
        <source>lagging</source>
        <translation>落后</translation>
    </message>
    <message>
        <source>Δ% prev close · REL vs %1 · R% in day range · RVOL vs 3m avg · r 2h / r30 30m, 1m returns%2</source>
        <translation>Δ% 较昨收 · 相对 %1 · R% 日内区间位置 · RVOL 较 3m 均值 · r 2h / r30 30m，1m 收益率%2</translation>
    </message>
    <message>
        <source>CENTRAL BANK MONITOR</source>
        <translation>央行监视器</translation>
    </message>
    <message>
        <source>Awaiting central-bank feed…</source>
        <translation>等待央行数据…</translation>
    </message>
    <message>
        <source>AWAITING TICK DATA</source>
        <translation>等待 TICK 数据</translation>
    </message>
    <message>
        <source>%1 ticks</source>
        <translation>%1 ticks</translation>
    </message>
    <message>
        <source>Avg Range</source>
        <translation>平均区间</translation>
    </message>
    <message>
        <source>awaiting first GEX poll</source>
        <translation>等待首次 GEX 轮询</translation>
    </message>
    <message>
        <source>OPTIONS STREAM - %1</source>
        <translation>期权数据流 - %1</translation>
    </message>
    <message>
        <source>ORDER ROUTE - %1</source>
        <translation>订单路由 - %1</translation>
    </message>
    <message>
        <source>no broker linked</source>
        <translation>未连接经纪商</translation>
    </message>
    <message>
        <source>%1 — next change in %2h %3m (%4)</source>
        <translation>%1 — 下次变化在 %2h %3m 后 (%4)</translation>
    </message>
    <message>
        <source>futures clock</source>
        <translation>期货时钟</translation>
    </message>
    <message>
        <source>Pos %1</source>
        <translation>持仓 %1</translation>
    </message>
    <message>
        <source>%1 of %2 price samples in %3m</source>
        <translation>%3m 内 %1 / %2 个价格样本</translation>
    </message>
    <message>
        <source>spot</source>
        <translation>现价</translation>
    </message>
    <message>
        <source>ARM ALERTS</source>
        <translation>启用预警</translation>
    </message>
    <message>
        <source>gap</source>
        <translation>跳空</translation>
    </message>
    <message>
        <source>range</source>
        <translation>区间</translation>
    </message>
    <message>
        <source>USD</source>
        <translation>USD</translation>
    </message>
    <message>
        <source>SECTORS</source>
        <translation>板块</translation>
    </message>
    <message>
        <source>LEAD</source>
        <translation>领涨</translation>
    </message>
    <message>
        <source>LAG</source>
        <translation>落后</translation>
    </message>
    <message>
        <source>zero-γ</source>
        <translation>零 γ</translation>
    </message>
    <message>
        <source>call</source>
        <translation>看涨</translation>
    </message>
    <message>
        <source>put</source>
        <translation>看跌</translation>
    </message>
    <message>
        <source>max pain</source>
        <translation>最大痛点</translation>
    </message>
    <message>
        <source>regime</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>POSITIVE</source>
        <translation>正</translation>
    </message>
    <message>
        <source>total γ</source>
        <translation>总 γ</translation>
    </message>
    <message>
        <source>as of %1 %2</source>
        <translation>截至 %1 %2</translation>
    </message>
    <message>
        <source>POLICY SPEECH STREAM</source>
        <translation>政策讲话流</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>讲话人</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>讲话</translation>
    </message>
    <message>
        <source>%1 speeches</source>
        <translation>%1 场讲话</translation>
    </message>
    <message>
        <source> · %1 shown</source>
        <translation> · 显示 %1</translation>
    </message>
    <message>
        <source> · click a row to open</source>
        <translation> · 点击一行打开</translation>
    </message>
    <message>
        <source>FEED LIVE</source>
        <translation>数据实时</translation>
    </message>
    <message>
        <source>FEED %1us</source>
        <translation>数据 %1us</translation>
    </message>
    <message>
        <source>Good evening. The market is closed for the weekend. The overview is standing by — say market overview when you want it. I am on watch. I will call the levels and what is moving your market.</source>
        <translation>晚上好。周末休市。总览已就绪 — 需要时说 &quot;市场总览&quot;。我在值守。我会播报价位以及推动你市场的因素。</translation>
    </message>
    <message>
        <source>The overview is standing by — say market overview when you want it. I am on watch. I will call the levels and what is moving your market.</source>
        <translation>总览已就绪 — 需要时说 &quot;市场总览&quot;。我在值守。我会播报价位以及推动你市场的因素。</translation>
    </message>
    <message>
        <source>The overview is standing by — say market overview when you want it.</source>
        <translation>总览已就绪 — 需要时说 &quot;市场总览&quot;。</translation>
    </message>
    <message>
        <source>Gamma Stream · ES</source>
        <translation>Gamma Stream · ES</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>关闭标签页</translation>
    </message>
    <message>
        <source>List All Tabs</source>
        <translation>列出所有标签页</translation>
    </message>
    <message>
        <source>Detach Group</source>
        <translation>分离组</translation>
    </message>
    <message>
        <source>Close Active Tab</source>
        <translation>关闭当前标签页</translation>
    </message>
    <message>
        <source>Switch watchlist</source>
        <translation>切换自选列表</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>New list</source>
        <translation>新建列表</translation>
    </message>
    <message>
        <source>…</source>
        <translation>…</translation>
    </message>
    <message>
        <source>Rename or delete this list</source>
        <translation>重命名或删除此列表</translation>
    </message>
    <message>
        <source>Add symbol  (e.g. AAPL)</source>
        <translation>添加品种  (例如 AAPL)</translation>
    </message>
    <message>
        <source>+ Add</source>
        <translation>+ 添加</translation>
    </message>
    <message>
        <source>21 symbols   |   as of 12:05:55.374   |   Ticks: 246</source>
        <translation>21 个品种   |   截至 12:05:55.374   |   Ticks: 246</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Chart · ES</source>
        <translation>图表 · ES</translation>
    </message>
    <message>
        <source>Link group — sync this panel&apos;s symbol with a colored channel</source>
        <translation>链接组 — 用彩色频道同步此面板的品种</translation>
    </message>
    <message>
        <source>BUY</source>
        <translation>买入</translation>
    </message>
    <message>
        <source>SELL</source>
        <translation>卖出</translation>
    </message>
    <message>
        <source>Mkt</source>
        <translation>市价</translation>
    </message>
    <message>
        <source>Lmt</source>
        <translation>限价</translation>
    </message>
    <message>
        <source>Flatten</source>
        <translation>平仓</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>反手</translation>
    </message>
    <message>
        <source>Français ▾</source>
        <translation>Français ▾</translation>
    </message>
    <message>
        <source>Engine 6.OF.2.5l1020</source>
        <translation>Engine 6.OF.2.5l1020</translation>
    </message>
    <message>
        <source>FEED 131us</source>
        <translation>FEED 131us</translation>
    </message>
    <message>
        <source>OPTIONS STREAM - awaiting first GEX poll</source>
        <translation>期权数据流 - 等待首次 GEX 轮询</translation>
    </message>
    <message>
        <source>OPT</source>
        <translation>期权</translation>
    </message>
    <message>
        <source>ORDER ROUTE - no broker linked</source>
        <translation>订单路由 - 未连接经纪商</translation>
    </message>
    <message>
        <source>ROUTE</source>
        <translation>路由</translation>
    </message>
    <message>
        <source>ENGINE</source>
        <translation>引擎</translation>
    </message>
    <message>
        <source>CLOSED</source>
        <translation>已收盘</translation>
    </message>
    <message>
        <source>CLOSED — next change in 29h 54m (futures clock)</source>
        <translation>已收盘 — 下次变化在 29h 54m 后 (期货时钟)</translation>
    </message>
    <message>
        <source>12:05:55 ET</source>
        <translation>12:05:55 ET</translation>
    </message>
    <message>
        <source>● SFX</source>
        <translation>● 音效</translation>
    </message>
    <message>
        <source>● Talk</source>
        <translation>● 对话</translation>
    </message>
    <message>
        <source>● Veylor</source>
        <translation>● Veylor</translation>
    </message>
    <message>
        <source>Pos 0</source>
        <translation>持仓 0</translation>
    </message>
    <message>
        <source>OPEN +$0.00</source>
        <translation>持仓 +$0.00</translation>
    </message>
    <message>
        <source>DAY +$0.00</source>
        <translation>当日 +$0.00</translation>
    </message>
    <message>
        <source>DD -$0.00</source>
        <translation>回撤 -$0.00</translation>
    </message>
    <message>
        <source>TF</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>Search commands  —  &gt; commands  # panels  @ symbols  —  Enter / Esc</source>
        <translation>搜索命令  —  &gt; 命令  # 面板  @ 品种  —  Enter / Esc</translation>
    </message>
    <message>
        <source>WELCOME TO THE TERMINAL</source>
        <translation>欢迎使用终端</translation>
    </message>
    <message>
        <source>QUORVANE</source>
        <translation>QUORVANE</translation>
    </message>
    <message>
        <source>Sign in to continue</source>
        <translation>登录以继续</translation>
    </message>
    <message>
        <source>Sign in with your Quorvane account</source>
        <translation>使用你的 Quorvane 账户登录</translation>
    </message>
    <message>
        <source>Having trouble? Enter a sign-in code</source>
        <translation>遇到问题? 输入登录码</translation>
    </message>
    <message>
        <source>If the browser can&apos;t hand back to the terminal, paste what it left you: the http://127.0.0.1… address it ended on, or a sign-in code I&apos;ve issued you. The field is masked and the code is never logged.</source>
        <translation>如果浏览器无法返回终端，请粘贴它留给你的内容: 它最终停留的 http://127.0.0.1… 地址，或我发给你的登录码。该字段已遮蔽，登录码永不记录。</translation>
    </message>
    <message>
        <source>Paste your sign-in code</source>
        <translation>粘贴你的登录码</translation>
    </message>
    <message>
        <source>Use code</source>
        <translation>使用登录码</translation>
    </message>
    <message>
        <source>ALERTS  %1 ARMED  -  LAST %2 BOOK</source>
        <translation>预警  %1 已启用  -  最近 %2 账簿</translation>
    </message>
    <message>
        <source>ALERTS  %1 ARMED  -  LAST %2 @ %3</source>
        <translation>预警  %1 已启用  -  最近 %2 @ %3</translation>
    </message>
    <message>
        <source>Quorvane alert fired</source>
        <translation>Quorvane 预警已触发</translation>
    </message>
    <message>
        <source>Scanner hit</source>
        <translation>扫描器命中</translation>
    </message>
    <message>
        <source>Alert armed: %1 %2 %3</source>
        <translation>预警已启用: %1 %2 %3</translation>
    </message>
    <message>
        <source>Alerts unavailable right now.</source>
        <translation>预警暂时不可用。</translation>
    </message>
    <message>
        <source>Alert armed.</source>
        <translation>预警已启用。</translation>
    </message>
    <message>
        <source>off — fire once</source>
        <translation>关 — 仅触发一次</translation>
    </message>
    <message>
        <source>Edit Alert</source>
        <translation>编辑预警</translation>
    </message>
    <message>
        <source>New Alert</source>
        <translation>新建预警</translation>
    </message>
    <message>
        <source>ES, NQ, AAPL, ...</source>
        <translation>ES, NQ, AAPL, ...</translation>
    </message>
    <message>
        <source>Evaluated on every live print, and once a second against the last known price when no </source>
        <translation>在每笔实时成交时评估，并在没有 </translation>
    </message>
    <message>
        <source>Optional — context for your future self</source>
        <translation>可选 — 给未来的自己留个背景说明</translation>
    </message>
    <message>
        <source>Edit Book Alert</source>
        <translation>编辑账簿预警</translation>
    </message>
    <message>
        <source>New Book Alert</source>
        <translation>新建账簿预警</translation>
    </message>
    <message>
        <source>ES, NQ, SPX, ...</source>
        <translation>ES, NQ, SPX, ...</translation>
    </message>
    <message>
        <source>crosses up through</source>
        <translation>向上穿越</translation>
    </message>
    <message>
        <source>crosses down through</source>
        <translation>向下穿越</translation>
    </message>
    <message>
        <source>0 = one-shot: stays FIRED until you reset it.
N = re-arm automatically N seconds after </source>
        <translation>0 = 一次性: 保持已触发状态直到你重置。
N = 在 N 秒后自动重新启用 </translation>
    </message>
    <message>
        <source>pts</source>
        <translation>点</translation>
    </message>
    <message>
        <source>Edit Conditional Alert</source>
        <translation>编辑条件预警</translation>
    </message>
    <message>
        <source>New Conditional Alert</source>
        <translation>新建条件预警</translation>
    </message>
    <message>
        <source>Which bar series the indicator conditions are computed over. An alert is never </source>
        <translation>指标条件基于哪个K线序列计算。预警永远不会 </translation>
    </message>
    <message>
        <source>Optional: free-text note (e.g. &apos;VAH break short&apos;)</source>
        <translation>可选: 自由文本备注 (例如 &apos;VAH 突破做空&apos;)</translation>
    </message>
    <message>
        <source>0 = one-shot: stays FIRED until you reset it.
N = re-arm automatically N seconds after firing.</source>
        <translation>0 = 一次性: 保持已触发状态直到你重置。
N = 触发 N 秒后自动重新启用。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Field to test: Price, or any indicator study&apos;s output — read live from the same study </source>
        <translation>要测试的字段: 价格，或任意指标的输出 — 从同一指标实时读取 </translation>
    </message>
    <message>
        <source>Price-only rule: compared against the last trade price on every print. No bar timeframe </source>
        <translation>仅价格规则: 在每笔成交时与最新成交价比较。无K线周期 </translation>
    </message>
    <message>
        <source>Indicator conditions are computed on %1 bars. The alert does not evaluate at all until that </source>
        <translation>指标条件基于 %1 K线计算。在此之前预警完全不会评估 </translation>
    </message>
    <message>
        <source>%1 has no per-symbol intraday series — its bare ticker resolves to a different instrument </source>
        <translation>%1 没有按品种的日内序列 — 其裸代码解析为另一个品种 </translation>
    </message>
    <message>
        <source>SIM GYM</source>
        <translation>模拟训练场</translation>
    </message>
    <message>
        <source>GAME FILM</source>
        <translation>比赛录像</translation>
    </message>
    <message>
        <source>NO TAPE</source>
        <translation>无行情</translation>
    </message>
    <message>
        <source>IDLE</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>▶ PLAY</source>
        <translation>▶ 播放</translation>
    </message>
    <message>
        <source>MY TAPE</source>
        <translation>我的行情</translation>
    </message>
    <message>
        <source>MY MOVES</source>
        <translation>我的操作</translation>
    </message>
    <message>
        <source>CLIP</source>
        <translation>片段</translation>
    </message>
    <message>
        <source>Film a clip from the clock forward: an MP4 of this room at 1x to 8x, your voice </source>
        <translation>从时钟处向前拍摄片段: 此房间的 MP4，1x 到 8x，你的语音 </translation>
    </message>
    <message>
        <source>ATTEMPT 1</source>
        <translation>尝试 1</translation>
    </message>
    <message>
        <source>DRILL SCORECARD</source>
        <translation>演练评分卡</translation>
    </message>
    <message>
        <source>ATTEMPT %1</source>
        <translation>尝试 %1</translation>
    </message>
    <message>
        <source>ATTEMPT %1 · GHOST #%2</source>
        <translation>尝试 %1 · 幽灵 #%2</translation>
    </message>
    <message>
        <source>NO TAPE FOR THIS WINDOW</source>
        <translation>此时间窗口无行情记录</translation>
    </message>
    <message>
        <source>PAUSE</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>%1  ·  ●  BLIND DRILL — date hidden, no peeking · grade on the scorecard</source>
        <translation>%1  ·  ●  盲测演练 — 日期隐藏，不许偷看 · 在评分卡上评分</translation>
    </message>
    <message>
        <source>PASSED</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>FAILED</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>ENDED</source>
        <translation>已结束</translation>
    </message>
    <message>
        <source>IN PROGRESS</source>
        <translation>进行中</translation>
    </message>
    <message>
        <source>EVAL %1 · session %2 of %3 · %4</source>
        <translation>考核 %1 · 时段 %2 / %3 · %4</translation>
    </message>
    <message>
        <source>Out of recorded sessions after %1 of %2</source>
        <translation>在 %1 / %2 后录制时段已用尽</translation>
    </message>
    <message>
        <source>NEXT SESSION ▶ %1 of %2</source>
        <translation>下一时段 ▶ %1 / %2</translation>
    </message>
    <message>
        <source>No recorded tape for %1, skipped</source>
        <translation>%1 无录制行情，已跳过</translation>
    </message>
    <message>
        <source>RETRY SESSION ▶ %1</source>
        <translation>重试时段 ▶ %1</translation>
    </message>
    <message>
        <source>EVAL %1 · session %2 of %3 · balance %4 · equity %5 · floor %6 · target %7</source>
        <translation>考核 %1 · 时段 %2 / %3 · 余额 %4 · 权益 %5 · 底线 %6 · 目标 %7</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>today %1 of -%2</source>
        <translation>今日 %1 / -%2</translation>
    </message>
    <message>
        <source>DAY OVER at the daily limit</source>
        <translation>当日结束: 已达每日限额</translation>
    </message>
    <message>
        <source>REFUSED: %1</source>
        <translation>已拒绝: %1</translation>
    </message>
    <message>
        <source>EVAL REPORT · %1 · %2 · %3 session</source>
        <translation>考核报告 · %1 · %2 · %3 个时段</translation>
    </message>
    <message>
        <source>EVAL REPORT · %1 · %2 · %3 sessions</source>
        <translation>考核报告 · %1 · %2 · %3 个时段</translation>
    </message>
    <message>
        <source>Rules: start %1</source>
        <translation>规则: 起始 %1</translation>
    </message>
    <message>
        <source>target %1</source>
        <translation>目标 %1</translation>
    </message>
    <message>
        <source>trailing %1, intraday, stops at the start</source>
        <translation>追踪 %1，日内，止于起始值</translation>
    </message>
    <message>
        <source>trailing %1, end of day, stops at the start</source>
        <translation>追踪 %1，日终，止于起始值</translation>
    </message>
    <message>
        <source>no trailing drawdown</source>
        <translation>无追踪回撤</translation>
    </message>
    <message>
        <source>daily loss %1 fails the run</source>
        <translation>每日亏损 %1 即考核失败</translation>
    </message>
    <message>
        <source>daily loss %1 ends the day</source>
        <translation>每日亏损 %1 即结束当日</translation>
    </message>
    <message>
        <source>no daily loss limit</source>
        <translation>无每日亏损限额</translation>
    </message>
    <message>
        <source>max %1 contracts</source>
        <translation>最多 %1 手</translation>
    </message>
    <message>
        <source>min %1 days</source>
        <translation>至少 %1 天</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>P&amp;L</source>
        <translation>P&amp;L</translation>
    </message>
    <message>
        <source>BALANCE</source>
        <translation>余额</translation>
    </message>
    <message>
        <source>FLOOR</source>
        <translation>底线</translation>
    </message>
    <message>
        <source>LOW EQUITY</source>
        <translation>最低权益</translation>
    </message>
    <message>
        <source>day ended at the limit</source>
        <translation>当日因触及限额结束</translation>
    </message>
    <message>
        <source>no trades</source>
        <translation>无交易</translation>
    </message>
    <message>
        <source>Real recorded tape, honest queue fills. Gross: practice fills carry no commissions.</source>
        <translation>真实录制行情，真实排队成交。毛额: 练习成交不含佣金。</translation>
    </message>
    <message>
        <source>Rules as set on the dialog; your firm&apos;s may differ.</source>
        <translation>规则以对话框设置为准；你所在公司的规则可能不同。</translation>
    </message>
    <message>
        <source>SAVE REPORT</source>
        <translation>保存报告</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Saved to %1 and copied</source>
        <translation>已保存到 %1 并已复制</translation>
    </message>
    <message>
        <source>Could not save to %1</source>
        <translation>无法保存到 %1</translation>
    </message>
    <message>
        <source>%1%2 @ %3 · u %4pt</source>
        <translation>%1%2 @ %3 · u %4pt</translation>
    </message>
    <message>
        <source>FLAT · r %1pt</source>
        <translation>空仓 · r %1pt</translation>
    </message>
    <message>
        <source>SETUP</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>SETUP · %1</source>
        <translation>设置 · %1</translation>
    </message>
    <message>
        <source>Save Drill</source>
        <translation>保存演练</translation>
    </message>
    <message>
        <source>RE-TRADE SCORECARD · %1</source>
        <translation>重新交易评分卡 · %1</translation>
    </message>
    <message>
        <source>DRILL SCORECARD · %1</source>
        <translation>演练评分卡 · %1</translation>
    </message>
    <message>
        <source>RE-TRADE SCORECARD · %1 · %2</source>
        <translation>重新交易评分卡 · %1 · %2</translation>
    </message>
    <message>
        <source>DRILL SCORECARD · %1 · %2</source>
        <translation>演练评分卡 · %1 · %2</translation>
    </message>
    <message>
        <source>Eval Gym — Rehearse a Funded Evaluation</source>
        <translation>考核训练场 — 预演资金考核</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Trails intraday (open P&amp;L counts)</source>
        <translation>日内追踪 (未平仓 P&amp;L 计入)</translation>
    </message>
    <message>
        <source>Trails at the end of each day</source>
        <translation>每日收盘时追踪</translation>
    </message>
    <message>
        <source>Full cash session, 09:30-16:00 ET</source>
        <translation>完整现货时段，09:30-16:00 ET</translation>
    </message>
    <message>
        <source>First two hours, 09:30-11:30 ET</source>
        <translation>前两小时，09:30-11:30 ET</translation>
    </message>
    <message>
        <source>First hour, 09:30-10:30 ET</source>
        <translation>第一小时，09:30-10:30 ET</translation>
    </message>
    <message>
        <source>Start the evaluation</source>
        <translation>开始考核</translation>
    </message>
    <message>
        <source>BAR REPLAY — NO TAPE</source>
        <translation>K线回放 — 无行情</translation>
    </message>
    <message>
        <source>PARTIAL BARS</source>
        <translation>不完整K线</translation>
    </message>
    <message>
        <source>Chart history runs out before this window does: %1 one-minute bars cover the first %2 of the %3 </source>
        <translation>图表历史在此时间窗口结束前耗尽: %1 根 1 分钟K线覆盖了 %3 中的前 %2 </translation>
    </message>
    <message>
        <source>●  SIM GYM — BAR REPLAY, NO TAPE  ·  review only: there are no prints to fill </source>
        <translation>●  模拟训练场 — K线回放，无行情  ·  仅供复盘: 没有可成交的记录 </translation>
    </message>
    <message>
        <source>BAR REPLAY · PLAYING</source>
        <translation>K线回放 · 播放中</translation>
    </message>
    <message>
        <source>BAR REPLAY · PAUSED</source>
        <translation>K线回放 · 已暂停</translation>
    </message>
    <message>
        <source>BAR REPLAY · FINISHED</source>
        <translation>K线回放 · 已完成</translation>
    </message>
    <message>
        <source>BAR %1 / --</source>
        <translation>K线 %1 / --</translation>
    </message>
    <message>
        <source>BAR %1 / %2</source>
        <translation>K线 %1 / %2</translation>
    </message>
    <message>
        <source>Replay a recorded session tick-by-tick and TRADE it.
Fills journal to account SIM </source>
        <translation>逐 tick 回放录制的时段并进行交易。
成交记入账户 SIM </translation>
    </message>
    <message>
        <source>min</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Blind drill — random recent session, date hidden, no peeking (grade on the scorecard)</source>
        <translation>盲测演练 — 随机近期时段，日期隐藏，不许偷看 (在评分卡上评分)</translation>
    </message>
    <message>
        <source>SCENARIO LIBRARY</source>
        <translation>场景库</translation>
    </message>
    <message>
        <source>Save current as…</source>
        <translation>当前另存为…</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>重命名…</translation>
    </message>
    <message>
        <source>Start Drill</source>
        <translation>开始演练</translation>
    </message>
    <message>
        <source>DRILL · %1</source>
        <translation>演练 · %1</translation>
    </message>
    <message>
        <source>SIM DRILL</source>
        <translation>模拟演练</translation>
    </message>
    <message>
        <source>Import Drill Scenario</source>
        <translation>导入演练场景</translation>
    </message>
    <message>
        <source>Export Drill Scenario</source>
        <translation>导出演练场景</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>A clip is filmed from recorded tape, and this window has none.</source>
        <translation>片段从录制行情拍摄，而此窗口没有。</translation>
    </message>
    <message>
        <source>A blind drill is never filmed ahead of its clock.</source>
        <translation>盲测演练绝不会提前于其时钟拍摄。</translation>
    </message>
    <message>
        <source>A clip is being filmed already.</source>
        <translation>已在拍摄片段。</translation>
    </message>
    <message>
        <source>Less than a second of tape is left after the clock. Scrub back, then CLIP.</source>
        <translation>时钟之后剩余的行情不足一秒。请向回拖动，然后点击 CLIP。</translation>
    </message>
    <message>
        <source>The window is too small to film.</source>
        <translation>窗口太小，无法拍摄。</translation>
    </message>
    <message>
        <source>The window closed while the clip was filmed.</source>
        <translation>拍摄片段时窗口已关闭。</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>已停止。</translation>
    </message>
    <message>
        <source>Film a Clip</source>
        <translation>拍摄片段</translation>
    </message>
    <message>
        <source>%1x</source>
        <translation>%1x</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>My voice notes (none in this span)</source>
        <translation>我的语音备注 (此区间内无)</translation>
    </message>
    <message>
        <source>My voice notes (%1 in this span)</source>
        <translation>我的语音备注 (此区间内 %1 条)</translation>
    </message>
    <message>
        <source>From the clock forward, watermarked, saved to %1 as an MP4.</source>
        <translation>从时钟处向前，带水印，以 MP4 保存到 %1。</translation>
    </message>
    <message>
        <source>Film it</source>
        <translation>开始拍摄</translation>
    </message>
    <message>
        <source>Filming the clip…</source>
        <translation>正在拍摄片段…</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>已保存 %1</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>在文件夹中显示</translation>
    </message>
    <message>
        <source>MY TAPE · %1</source>
        <translation>我的行情 · %1</translation>
    </message>
    <message>
        <source>MY MOVES · %1</source>
        <translation>我的操作 · %1</translation>
    </message>
    <message>
        <source>Creating the MP4 writer: %1</source>
        <translation>创建 MP4 写入器: %1</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>无文件名</translation>
    </message>
    <message>
        <source>%1 x %2 at %3 fps is not a clip size (even sizes of 2 and more)</source>
        <translation>%1 x %2 @ %3 fps 不是有效的片段尺寸 (需为 2 及以上的偶数)</translation>
    </message>
    <message>
        <source>This computer cannot add an H.264 track.</source>
        <translation>此电脑无法添加 H.264 轨道。</translation>
    </message>
    <message>
        <source>The FFmpeg libraries that write clips are not installed on this computer.</source>
        <translation>此计算机上未安装用于写入片段的 FFmpeg 库。</translation>
    </message>
    <message>
        <source>This computer cannot add an AAC track.</source>
        <translation>此电脑无法添加 AAC 轨道。</translation>
    </message>
    <message>
        <source>Describing the audio format failed.</source>
        <translation>描述音频格式失败。</translation>
    </message>
    <message>
        <source>No pixel buffer for the frame.</source>
        <translation>该帧没有像素缓冲区。</translation>
    </message>
    <message>
        <source>Starting the MP4: %1</source>
        <translation>正在启动 MP4: %1</translation>
    </message>
    <message>
        <source>Writing a frame: %1</source>
        <translation>正在写入帧: %1</translation>
    </message>
    <message>
        <source>Writing audio: %1</source>
        <translation>正在写入音频: %1</translation>
    </message>
    <message>
        <source>No audio sample.</source>
        <translation>无音频样本。</translation>
    </message>
    <message>
        <source>No audio buffer.</source>
        <translation>无音频缓冲区。</translation>
    </message>
    <message>
        <source>Finishing the MP4: %1</source>
        <translation>正在完成 MP4: %1</translation>
    </message>
    <message>
        <source>the clip could not be named %1</source>
        <translation>片段无法命名为 %1</translation>
    </message>
    <message>
        <source>Implied volatility for the THEORETICAL (no-live-chain) premium model. Seeded from the </source>
        <translation>理论 (无实时期权链) 权利金模型的隐含波动率。初始值取自 </translation>
    </message>
    <message>
        <source>PRICING: THEO — no live options chain · Black-Scholes at the IV input · Submit disabled</source>
        <translation>定价: 理论 — 无实时期权链 · 按 IV 输入的 Black-Scholes · 提交已禁用</translation>
    </message>
    <message>
        <source>AWAITING OPTIONS DATA — submitting needs live chain pricing; theoretical premiums are never </source>
        <translation>等待期权数据 — 提交需要实时期权链定价；理论权利金永远不会 </translation>
    </message>
    <message>
        <source> · %1 DTE</source>
        <translation> · %1 DTE</translation>
    </message>
    <message>
        <source> · %1s</source>
        <translation> · %1s</translation>
    </message>
    <message>
        <source>PRICING: STALE CHAIN · %1%2%3 — Submit disabled</source>
        <translation>定价: 过期期权链 · %1%2%3 — 提交已禁用</translation>
    </message>
    <message>
        <source>Chain quotes are older than the staleness cap — submitting needs a fresh live chain. </source>
        <translation>期权链报价超过了过期上限 — 提交需要新的实时期权链。 </translation>
    </message>
    <message>
        <source>PRICING: LIVE CHAIN MID · %1%2%3 — width below listed strike spacing · Submit </source>
        <translation>定价: 实时期权链中间价 · %1%2%3 — 宽度小于挂牌行权价间距 · 提交 </translation>
    </message>
    <message>
        <source>Two opposite-side legs snapped to the SAME listed strike — increase Width past the chain&apos;s </source>
        <translation>两条反向腿吸附到了同一挂牌行权价 — 请将宽度增大到超过期权链的 </translation>
    </message>
    <message>
        <source>PRICING: LIVE CHAIN MID · %1%2%3</source>
        <translation>定价: 实时期权链中间价 · %1%2%3</translation>
    </message>
    <message>
        <source>Submit each leg at the live chain mid (PAPER). Legs rest in the paper book and fill only when </source>
        <translation>以实时期权链中间价提交每条腿 (模拟盘)。各腿挂在模拟账簿中，仅在 </translation>
    </message>
    <message>
        <source>Click to change expiration</source>
        <translation>点击更改到期日</translation>
    </message>
    <message>
        <source>The latest chain could not be read — showing the previous one.</source>
        <translation>无法读取最新期权链 — 显示上一版本。</translation>
    </message>
    <message>
        <source>Options Chain - %1</source>
        <translation>期权链 - %1</translation>
    </message>
    <message>
        <source>Loading chain...</source>
        <translation>正在加载期权链...</translation>
    </message>
    <message>
        <source>Fetching the chain for %1.</source>
        <translation>正在获取 %1 的期权链。</translation>
    </message>
    <message>
        <source>Fetching %1 for the %2 expiration.</source>
        <translation>正在获取 %2 到期的 %1。</translation>
    </message>
    <message>
        <source>No live options feed</source>
        <translation>无实时期权数据</translation>
    </message>
    <message>
        <source>Connect an options broker — IBKR or Tastytrade — to stream live options </source>
        <translation>连接期权经纪商 — IBKR 或 Tastytrade — 以实时推送期权 </translation>
    </message>
    <message>
        <source>Refresh chain</source>
        <translation>刷新期权链</translation>
    </message>
    <message>
        <source>Connect options broker</source>
        <translation>连接期权经纪商</translation>
    </message>
    <message>
        <source>Configure strategy</source>
        <translation>配置策略</translation>
    </message>
    <message>
        <source>VOL SURFACE — %1</source>
        <translation>波动率曲面 — %1</translation>
    </message>
    <message>
        <source>VOL SURFACE — %1 · proxy for %2</source>
        <translation>波动率曲面 — %1 · %2 的代理</translation>
    </message>
    <message>
        <source>No chain snapshot for %1 yet</source>
        <translation>暂无 %1 的期权链快照</translation>
    </message>
    <message>
        <source>Awaiting history for %1</source>
        <translation>等待 %1 的历史数据</translation>
    </message>
    <message>
        <source>%1-bar</source>
        <translation>%1-K线</translation>
    </message>
    <message>
        <source>Cone: p25..p75 · Whiskers: min..max · Pin: current vol · Red=≥p75 · </source>
        <translation>锥: p25..p75 · 须线: min..max · 标记: 当前波动率 · 红色=≥p75 · </translation>
    </message>
    <message>
        <source>GREEKS  %1</source>
        <translation>希腊值  %1</translation>
    </message>
    <message>
        <source>NO OPTIONS FEED</source>
        <translation>无期权数据</translation>
    </message>
    <message>
        <source>Connect an options broker (IBKR / Tastytrade) to stream live greeks for %1.</source>
        <translation>连接期权经纪商 (IBKR / Tastytrade) 以实时推送 %1 的希腊值。</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>标记价</translation>
    </message>
    <message>
        <source>Live chain · θ per-day · vega per 1% IV · near-money leg per strike · </source>
        <translation>实时期权链 · θ 每日 · vega 每 1% IV · 每个行权价取近价腿 · </translation>
    </message>
    <message>
        <source>history unavailable (%1)</source>
        <translation>历史数据不可用 (%1)</translation>
    </message>
    <message>
        <source>tape covered %1m of the %2m window</source>
        <translation>行情覆盖了 %2m 窗口中的 %1m</translation>
    </message>
    <message>
        <source>HISTORY</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>DELAYED</source>
        <translation>延迟</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>STALE</source>
        <translation>过期</translation>
    </message>
    <message>
        <source>strike source unstated</source>
        <translation>行权价来源未说明</translation>
    </message>
    <message>
        <source>source unstated</source>
        <translation>来源未说明</translation>
    </message>
    <message>
        <source>strikes scaled from %1 ×%2</source>
        <translation>行权价按 %1 ×%2 缩放</translation>
    </message>
    <message>
        <source>from %1 ×%2</source>
        <translation>来自 %1 ×%2</translation>
    </message>
    <message>
        <source>strikes measured on %1</source>
        <translation>行权价基于 %1 测量</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>来自 %1</translation>
    </message>
    <message>
        <source>est.</source>
        <translation>估计</translation>
    </message>
    <message>
        <source>strike scale</source>
        <translation>行权价刻度</translation>
    </message>
    <message>
        <source>PROJECTION</source>
        <translation>预测</translation>
    </message>
    <message>
        <source>model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>NEGATIVE</source>
        <translation>负</translation>
    </message>
    <message>
        <source>the gamma feed did not publish a projection for this cycle</source>
        <translation>gamma 数据源未发布本周期的预测</translation>
    </message>
    <message>
        <source>%1 live</source>
        <translation>%1 实时</translation>
    </message>
    <message>
        <source>%1% of OI settled</source>
        <translation>%1% 的 OI 已结算</translation>
    </message>
    <message>
        <source>Positioning est. pending
builds during equity option hours</source>
        <translation>持仓估计待定
在股票期权交易时段内构建</translation>
    </message>
    <message>
        <source>Alerts are not available yet</source>
        <translation>预警尚不可用</translation>
    </message>
    <message>
        <source>vs spot</source>
        <translation>相对现价</translation>
    </message>
    <message>
        <source>DELAYED · direction est. · %1</source>
        <translation>延迟 · 方向估计 · %1</translation>
    </message>
    <message>
        <source>net %1</source>
        <translation>净 %1</translation>
    </message>
    <message>
        <source>call %1 OI</source>
        <translation>看涨 %1 OI</translation>
    </message>
    <message>
        <source>put %1 OI</source>
        <translation>看跌 %1 OI</translation>
    </message>
    <message>
        <source>call/put OI</source>
        <translation>看涨/看跌 OI</translation>
    </message>
    <message>
        <source>net only</source>
        <translation>仅净值</translation>
    </message>
    <message>
        <source>call %1 vol</source>
        <translation>看涨 %1 成交量</translation>
    </message>
    <message>
        <source>put %1 vol</source>
        <translation>看跌 %1 成交量</translation>
    </message>
    <message>
        <source>%1 vol</source>
        <translation>%1 成交量</translation>
    </message>
    <message>
        <source>volume leg pending</source>
        <translation>成交量腿待定</translation>
    </message>
    <message>
        <source>0DTE γ</source>
        <translation>0DTE γ</translation>
    </message>
    <message>
        <source>Δγ %1m</source>
        <translation>Δγ %1m</translation>
    </message>
    <message>
        <source>Δ legs</source>
        <translation>Δ 腿</translation>
    </message>
    <message>
        <source>not in this stored cycle</source>
        <translation>不在此存储周期中</translation>
    </message>
    <message>
        <source>not in this payload</source>
        <translation>不在此数据中</translation>
    </message>
    <message>
        <source>HISTORY · as of %1</source>
        <translation>历史 · 截至 %1</translation>
    </message>
    <message>
        <source>Δ×OI×100 · index option book</source>
        <translation>Δ×OI×100 · 指数期权账簿</translation>
    </message>
    <message>
        <source>0DTE lens · nearest expiry</source>
        <translation>0DTE 视角 · 最近到期</translation>
    </message>
    <message>
        <source>relative units</source>
        <translation>相对单位</translation>
    </message>
    <message>
        <source>r/q not stated</source>
        <translation>r/q 未说明</translation>
    </message>
    <message>
        <source>γ PROJECTION (MODEL, not a forecast) — net γ recomputed on </source>
        <translation>γ 预测 (模型，非预报) — 净 γ 重新计算于 </translation>
    </message>
    <message>
        <source>price %1 is off this grid (centred %2)</source>
        <translation>价格 %1 超出此网格 (以 %2 为中心)</translation>
    </message>
    <message>
        <source>rate assumptions unreviewed</source>
        <translation>利率假设未审核</translation>
    </message>
    <message>
        <source>+γ blue · −γ red · amber = projected zero-γ</source>
        <translation>+γ 蓝色 · −γ 红色 · 琥珀色 = 预测零 γ</translation>
    </message>
    <message>
        <source>%1 Σ OI</source>
        <translation>%1 Σ OI</translation>
    </message>
    <message>
        <source>%1 Σ VOL</source>
        <translation>%1 Σ 成交量</translation>
    </message>
    <message>
        <source>major +%1 VOL</source>
        <translation>主要 +%1 成交量</translation>
    </message>
    <message>
        <source>major −%1 VOL</source>
        <translation>主要 −%1 成交量</translation>
    </message>
    <message>
        <source>%1 cycle</source>
        <translation>%1 周期</translation>
    </message>
    <message>
        <source>only %1 separate visits</source>
        <translation>仅 %1 次独立触及</translation>
    </message>
    <message>
        <source>%1 · %2s of tape</source>
        <translation>%1 · %2s 行情</translation>
    </message>
    <message>
        <source>seen since %1</source>
        <translation>自 %1 起观察到</translation>
    </message>
    <message>
        <source>ARMED</source>
        <translation>已启用</translation>
    </message>
    <message>
        <source>No stored ladder at this time</source>
        <translation>此时没有存储的阶梯</translation>
    </message>
    <message>
        <source>HISTORY · ladder as of %1 %2 · not live</source>
        <translation>历史 · 截至 %1 %2 的阶梯 · 非实时</translation>
    </message>
    <message>
        <source>HISTORY · fetching stored ladder…</source>
        <translation>历史 · 正在获取存储的阶梯…</translation>
    </message>
    <message>
        <source>MODEL PROJECTION — net dealer gamma recomputed over the held options book as of %1 %2 </source>
        <translation>模型预测 — 截至 %1 %2，基于持有期权账簿重新计算的做市商净 gamma </translation>
    </message>
    <message>
        <source>MODEL PROJECTION — net dealer gamma recomputed over the held options book at </source>
        <translation>模型预测 — 基于持有期权账簿重新计算的做市商净 gamma，时间 </translation>
    </message>
    <message>
        <source>Net dealer delta by strike (relative), options-derived · as of %1 %2 · </source>
        <translation>按行权价的做市商净 delta (相对)，源自期权 · 截至 %1 %2 · </translation>
    </message>
    <message>
        <source>Net dealer delta by strike (relative), options-derived · Informational, not advice.</source>
        <translation>按行权价的做市商净 delta (相对)，源自期权 · 仅供参考，非建议。</translation>
    </message>
    <message>
        <source>Dealer vanna</source>
        <translation>做市商 vanna</translation>
    </message>
    <message>
        <source>Dealer charm</source>
        <translation>做市商 charm</translation>
    </message>
    <message>
        <source>%1 by strike (relative), options-derived · as of %2 %3 · Informational, not </source>
        <translation>按行权价的 %1 (相对)，源自期权 · 截至 %2 %3 · 仅供参考，非 </translation>
    </message>
    <message>
        <source>%1 by strike (relative), options-derived · Informational, not advice.</source>
        <translation>按行权价的 %1 (相对)，源自期权 · 仅供参考，非建议。</translation>
    </message>
    <message>
        <source>Open interest by strike (contracts, end-of-day), options-derived · as of %1 %2 · </source>
        <translation>按行权价的未平仓量 (合约数，日终)，源自期权 · 截至 %1 %2 · </translation>
    </message>
    <message>
        <source>Open interest by strike (contracts, end-of-day), options-derived · Informational, not </source>
        <translation>按行权价的未平仓量 (合约数，日终)，源自期权 · 仅供参考，非 </translation>
    </message>
    <message>
        <source>Net dealer gamma by strike (relative), options-derived · as of %1 %2 · </source>
        <translation>按行权价的做市商净 gamma (相对)，源自期权 · 截至 %1 %2 · </translation>
    </message>
    <message>
        <source>Net dealer gamma by strike (relative), options-derived · Informational, not advice.</source>
        <translation>按行权价的做市商净 gamma (相对)，源自期权 · 仅供参考，非建议。</translation>
    </message>
    <message>
        <source>SCRUB</source>
        <translation>拖动</translation>
    </message>
    <message>
        <source>γ-auto %1 retired for %2 — level no longer published; re-arms if it returns</source>
        <translation>γ-auto %1 已为 %2 停用 — 价位不再发布；若恢复则重新启用</translation>
    </message>
    <message>
        <source>Gamma level alerts armed — %1 · walls, zero-γ, expected move · </source>
        <translation>Gamma 价位预警已启用 — %1 · 墙位、零 γ、预期波动 · </translation>
    </message>
    <message>
        <source>Gamma level alerts disarmed — %1</source>
        <translation>Gamma 价位预警已停用 — %1</translation>
    </message>
    <message>
        <source>Gamma Stream · %1</source>
        <translation>Gamma Stream · %1</translation>
    </message>
    <message>
        <source>OI-derived · ~60s · as of %1 %2</source>
        <translation>源自 OI · ~60s · 截至 %1 %2</translation>
    </message>
    <message>
        <source>VOL scale %1</source>
        <translation>成交量刻度 %1</translation>
    </message>
    <message>
        <source>POSITIONING (DELAYED est.) — session signed option volume · + </source>
        <translation>持仓 (延迟估计) — 时段带符号期权成交量 · + </translation>
    </message>
    <message>
        <source>%1 strikes beyond view</source>
        <translation>视图外 %1 个行权价</translation>
    </message>
    <message>
        <source>This stored cycle carries no Δ legs</source>
        <translation>此存储周期不含 Δ 腿</translation>
    </message>
    <message>
        <source>Δ legs pending — this payload carries γ only</source>
        <translation>Δ 腿待定 — 此数据仅含 γ</translation>
    </message>
    <message>
        <source>Institutional trading terminal</source>
        <translation>机构交易终端</translation>
    </message>
    <message>
        <source>Quorvane Engine Control Panel</source>
        <translation>Quorvane 引擎控制面板</translation>
    </message>
    <message>
        <source>Engine: %1</source>
        <translation>引擎: %1</translation>
    </message>
    <message>
        <source>Heartbeat: 0   (waiting for first signal...)</source>
        <translation>心跳: 0   (等待首个信号...)</translation>
    </message>
    <message>
        <source>DataRefreshed: 0   (waiting for first signal...)</source>
        <translation>DataRefreshed: 0   (等待首个信号...)</translation>
    </message>
    <message>
        <source>Click any button above. Each call&apos;s result + every engine event lands </source>
        <translation>点击上方任意按钮。每次调用的结果 + 每个引擎事件都会显示在 </translation>
    </message>
    <message>
        <source>Heartbeat: %1   last engine ts %2</source>
        <translation>心跳: %1   最近引擎时间戳 %2</translation>
    </message>
    <message>
        <source>DataRefreshed: %1   last key &quot;%2&quot;</source>
        <translation>DataRefreshed: %1   最近键 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>This panel is not available yet.</source>
        <translation>此面板尚不可用。</translation>
    </message>
    <message>
        <source>REPORT CARD</source>
        <translation>成绩单</translation>
    </message>
    <message>
        <source>SMALL SAMPLE · n=%1</source>
        <translation>样本较小 · n=%1</translation>
    </message>
    <message>
        <source>EQUITY ($)</source>
        <translation>权益 ($)</translation>
    </message>
    <message>
        <source>EQUITY (INDEX)</source>
        <translation>权益 (指数)</translation>
    </message>
    <message>
        <source>no tags — Manage Tags… to add</source>
        <translation>无标签 — 通过 管理标签… 添加</translation>
    </message>
    <message>
        <source>(est.)</source>
        <translation>(估计)</translation>
    </message>
    <message>
        <source>(unverified)</source>
        <translation>(未验证)</translation>
    </message>
    <message>
        <source>(no data)</source>
        <translation>(无数据)</translation>
    </message>
    <message>
        <source>LONG</source>
        <translation>多头</translation>
    </message>
    <message>
        <source>SHORT</source>
        <translation>空头</translation>
    </message>
    <message>
        <source>HOLD</source>
        <translation>持有</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>实时</translation>
    </message>
    <message>
        <source>Tag %1</source>
        <translation>标签 %1</translation>
    </message>
    <message>
        <source>Remove from %1</source>
        <translation>从 %1 移除</translation>
    </message>
    <message>
        <source>Apply to %1</source>
        <translation>应用到 %1</translation>
    </message>
    <message>
        <source>Apply to %1: %2</source>
        <translation>应用到 %1: %2</translation>
    </message>
    <message>
        <source>Clear tags from %1</source>
        <translation>清除 %1 的标签</translation>
    </message>
    <message>
        <source>RE-TRADE this trade (Sim Gym)</source>
        <translation>重新交易此笔 (模拟训练场)</translation>
    </message>
    <message>
        <source>RE-TRADE · %1 %2 · %3 → %4 · %5</source>
        <translation>重新交易 · %1 %2 · %3 → %4 · %5</translation>
    </message>
    <message>
        <source>exit after the drill ends</source>
        <translation>演练结束后退出</translation>
    </message>
    <message>
        <source>leader %1</source>
        <translation>领涨 %1</translation>
    </message>
    <message>
        <source>laggard %1</source>
        <translation>落后 %1</translation>
    </message>
    <message>
        <source>WEEK OF %1</source>
        <translation>%1 当周</translation>
    </message>
    <message>
        <source>Auto-Import Folder</source>
        <translation>自动导入文件夹</translation>
    </message>
    <message>
        <source>Auto-importing new export files from:
%1</source>
        <translation>正在从以下位置自动导入新导出文件:
%1</translation>
    </message>
    <message>
        <source>Files that match a known broker export are journaled the moment they land. </source>
        <translation>符合已知经纪商导出格式的文件一落地即记入日志。 </translation>
    </message>
    <message>
        <source>Choose a folder to auto-import</source>
        <translation>选择自动导入文件夹</translation>
    </message>
    <message>
        <source>Auto-importing from %1</source>
        <translation>正在从 %1 自动导入</translation>
    </message>
    <message>
        <source>Export trades</source>
        <translation>导出交易</translation>
    </message>
    <message>
        <source>ALL TRADES</source>
        <translation>全部交易</translation>
    </message>
    <message>
        <source>Setup · %1  (%2)</source>
        <translation>策略 · %1  (%2)</translation>
    </message>
    <message>
        <source>Tag · %1  (%2)</source>
        <translation>标签 · %1  (%2)</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG 图像 (*.png)</translation>
    </message>
    <message>
        <source>Levels</source>
        <translation>价位</translation>
    </message>
    <message>
        <source>%1 drawn</source>
        <translation>已绘制 %1</translation>
    </message>
    <message>
        <source>chart %1 · %2</source>
        <translation>图表 %1 · %2</translation>
    </message>
    <message>
        <source>context captured</source>
        <translation>已捕获背景</translation>
    </message>
    <message>
        <source>NO SIM</source>
        <translation>无模拟</translation>
    </message>
    <message>
        <source>ALL</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>TODAY</source>
        <translation>今日</translation>
    </message>
    <message>
        <source>7D</source>
        <translation>7D</translation>
    </message>
    <message>
        <source>30D</source>
        <translation>30D</translation>
    </message>
    <message>
        <source>what you saw, why you took it…</source>
        <translation>你看到了什么，为什么入场…</translation>
    </message>
    <message>
        <source>AUTO-JOURNAL</source>
        <translation>自动日志</translation>
    </message>
    <message>
        <source>offline — %1 in Broker Connections</source>
        <translation>离线 — 在经纪商连接中 %1</translation>
    </message>
    <message>
        <source>connect a broker</source>
        <translation>连接经纪商</translation>
    </message>
    <message>
        <source>session dropped; reconnect your broker</source>
        <translation>会话已断开；请重新连接经纪商</translation>
    </message>
    <message>
        <source>armed — waiting for your first fill</source>
        <translation>已启用 — 等待你的首笔成交</translation>
    </message>
    <message>
        <source>armed — waiting for your first live fill</source>
        <translation>已启用 — 等待你的首笔实盘成交</translation>
    </message>
    <message>
        <source>%1 trade(s) auto-logged today</source>
        <translation>今日自动记录 %1 笔交易</translation>
    </message>
    <message>
        <source>%1 this week</source>
        <translation>本周 %1</translation>
    </message>
    <message>
        <source>DAY CARD — %1</source>
        <translation>当日卡片 — %1</translation>
    </message>
    <message>
        <source>no closed trades this session</source>
        <translation>本时段无已平仓交易</translation>
    </message>
    <message>
        <source>%1 trade · %2 net · %3-%4%5 · from your fills</source>
        <translation>%1 笔交易 · 净 %2 · %3-%4%5 · 来自你的成交</translation>
    </message>
    <message>
        <source>%1 trades · %2 net · %3-%4%5 · from your fills</source>
        <translation>%1 笔交易 · 净 %2 · %3-%4%5 · 来自你的成交</translation>
    </message>
    <message>
        <source>Journal note</source>
        <translation>日志备注</translation>
    </message>
    <message>
        <source>This is exactly what I heard. Fix any word before you save it.</source>
        <translation>这正是我听到的内容。保存前请修正任何字词。</translation>
    </message>
    <message>
        <source>Re-record</source>
        <translation>重新录音</translation>
    </message>
    <message>
        <source>Save to journal</source>
        <translation>保存到日志</translation>
    </message>
    <message>
        <source>Trailing drawdown: equity %1 reached the %2 floor</source>
        <translation>追踪回撤: 权益 %1 触及 %2 底线</translation>
    </message>
    <message>
        <source>Daily loss limit: %1 on the day</source>
        <translation>每日亏损限额: 当日 %1</translation>
    </message>
    <message>
        <source>Daily loss limit: %1 on the day, no more trades this session</source>
        <translation>每日亏损限额: 当日 %1，本时段不再交易</translation>
    </message>
    <message>
        <source>Profit target reached: balance %1</source>
        <translation>达到盈利目标: 余额 %1</translation>
    </message>
    <message>
        <source>Session %1 of %2 · %3</source>
        <translation>时段 %1 / %2 · %3</translation>
    </message>
    <message>
        <source>Target reached: balance %1 on day %2, %3 days traded</source>
        <translation>达到目标: 第 %2 天余额 %1，已交易 %3 天</translation>
    </message>
    <message>
        <source>Target not reached in %1 session: %2 of %3</source>
        <translation>%1 个时段内未达目标: %2 / %3</translation>
    </message>
    <message>
        <source>Target not reached in %1 sessions: %2 of %3</source>
        <translation>%1 个时段内未达目标: %2 / %3</translation>
    </message>
    <message>
        <source>The evaluation is over</source>
        <translation>考核已结束</translation>
    </message>
    <message>
        <source>Between sessions</source>
        <translation>时段之间</translation>
    </message>
    <message>
        <source>Daily loss limit reached: no more trades this session</source>
        <translation>已达每日亏损限额: 本时段不再交易</translation>
    </message>
    <message>
        <source>Max %1 contracts: this order could take you to %2</source>
        <translation>最多 %1 手: 此订单可能使你达到 %2</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>图像 (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>NO CAPTURES</source>
        <translation>无截图</translation>
    </message>
    <message>
        <source>%1 CAPTURES · %2 TRADES · %3</source>
        <translation>%1 张截图 · %2 笔交易 · %3</translation>
    </message>
    <message>
        <source>will not decode</source>
        <translation>无法解码</translation>
    </message>
    <message>
        <source>Add Trade</source>
        <translation>添加交易</translation>
    </message>
    <message>
        <source>ES / NQZ5 / AAPL</source>
        <translation>ES / NQZ5 / AAPL</translation>
    </message>
    <message>
        <source>&lt;span style=&quot;color:%1&quot;&gt;enter a symbol and entry price…&lt;/span&gt;</source>
        <translation>&lt;span style=&quot;color:%1&quot;&gt;输入品种和入场价格…&lt;/span&gt;</translation>
    </message>
    <message>
        <source>Import Trades from CSV</source>
        <translation>从 CSV 导入交易</translation>
    </message>
    <message>
        <source>Generic CSV</source>
        <translation>通用 CSV</translation>
    </message>
    <message>
        <source>choose a file to import</source>
        <translation>选择要导入的文件</translation>
    </message>
    <message>
        <source>Import fills</source>
        <translation>导入成交</translation>
    </message>
    <message>
        <source>CSV files (*.csv *.txt);;All files (*)</source>
        <translation>CSV 文件 (*.csv *.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>reading %1…</source>
        <translation>正在读取 %1…</translation>
    </message>
    <message>
        <source>could not open %1</source>
        <translation>无法打开 %1</translation>
    </message>
    <message>
        <source>%1  (%2 rows)</source>
        <translation>%1  (%2 行)</translation>
    </message>
    <message>
        <source>the source preset&apos;s own datetime formats apply — switch SOURCE to Generic CSV to pick </source>
        <translation>使用来源预设自身的日期时间格式 — 将来源切换为通用 CSV 以选择 </translation>
    </message>
    <message>
        <source>map the TIME, SYMBOL, QTY and PRICE columns to continue (SIDE falls back to the qty </source>
        <translation>映射 TIME、SYMBOL、QTY 和 PRICE 列以继续 (SIDE 回退为数量 </translation>
    </message>
    <message>
        <source>reading the rows…</source>
        <translation>正在读取行…</translation>
    </message>
    <message>
        <source>%1 changed since it was read — reading it again…</source>
        <translation>%1 在读取后已更改 — 正在重新读取…</translation>
    </message>
    <message>
        <source>booking %1 fill(s)…</source>
        <translation>正在记账 %1 笔成交…</translation>
    </message>
    <message>
        <source>booking… %1 of %2 fill(s)</source>
        <translation>记账中… %1 / %2 笔成交</translation>
    </message>
    <message>
        <source>cancelling…</source>
        <translation>正在取消…</translation>
    </message>
    <message>
        <source>Link this trade to a playbook setup (a Decision/Outcome node).</source>
        <translation>将此交易链接到策略手册中的策略 (决策/结果节点)。</translation>
    </message>
    <message>
        <source>+ link a setup…</source>
        <translation>+ 链接策略…</translation>
    </message>
    <message>
        <source>— select a trade —</source>
        <translation>— 选择一笔交易 —</translation>
    </message>
    <message>
        <source>Link Playbook Setup</source>
        <translation>链接策略手册策略</translation>
    </message>
    <message>
        <source>(unnamed snapshot)</source>
        <translation>(未命名快照)</translation>
    </message>
    <message>
        <source>(no Decision/Outcome nodes in this playbook)</source>
        <translation>(此策略手册中没有决策/结果节点)</translation>
    </message>
    <message>
        <source>What must be true / what to do…</source>
        <translation>必须满足的条件 / 要做什么…</translation>
    </message>
    <message>
        <source>Load Playbook</source>
        <translation>加载策略手册</translation>
    </message>
    <message>
        <source>Import Playbook JSON</source>
        <translation>导入策略手册 JSON</translation>
    </message>
    <message>
        <source>JSON (*.json);;All files (*)</source>
        <translation>JSON (*.json);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Export Playbook JSON</source>
        <translation>导出策略手册 JSON</translation>
    </message>
    <message>
        <source>Journal · Backup &amp; Export</source>
        <translation>交易日志 · 备份 &amp; 导出</translation>
    </message>
    <message>
        <source>%1 closed round trips · %2 image(s) in the capture folder (%3) · database %4</source>
        <translation>%1 笔已平仓往返交易 · 截图文件夹中 %2 张图像 (%3) · 数据库 %4</translation>
    </message>
    <message>
        <source>Include the capture images (there are none yet)</source>
        <translation>包含截图图像 (目前还没有)</translation>
    </message>
    <message>
        <source>Include the capture images (up to %1 in the folder, %2 — an archive carries the ones a trade still </source>
        <translation>包含截图图像 (文件夹中最多 %1 张，%2 — 归档包含交易仍 </translation>
    </message>
    <message>
        <source>Export the journal</source>
        <translation>导出日志</translation>
    </message>
    <message>
        <source>Journal archive (*.zip *.quorvanebak)</source>
        <translation>日志归档 (*.zip *.quorvanebak)</translation>
    </message>
    <message>
        <source>Every %1h · keep %2 · drop past %3 days or %4 · images only while they fit %5</source>
        <translation>每 %1h · 保留 %2 · 删除超过 %3 天或 %4 的 · 图像仅在容量允许时 %5</translation>
    </message>
    <message>
        <source>(not mine)</source>
        <translation>(非我的)</translation>
    </message>
    <message>
        <source>BAD</source>
        <translation>损坏</translation>
    </message>
    <message>
        <source>Choose a journal archive</source>
        <translation>选择日志归档</translation>
    </message>
    <message>
        <source>Journal archive (*.zip *.quorvanebak);;All files (*)</source>
        <translation>日志归档 (*.zip *.quorvanebak);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Nothing selected. Pick an archive and I will tell you exactly what restoring it would </source>
        <translation>未选择任何内容。选择一个归档，我会准确告诉你恢复它将会 </translation>
    </message>
    <message>
        <source>Replace the journal</source>
        <translation>替换日志</translation>
    </message>
    <message>
        <source>Replace this machine&apos;s journal with %1?</source>
        <translation>用 %1 替换此电脑上的日志?</translation>
    </message>
    <message>
        <source>HORIZONTAL</source>
        <translation>水平线</translation>
    </message>
    <message>
        <source>ZONE</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>TRENDLINE</source>
        <translation>趋势线</translation>
    </message>
    <message>
        <source>live tick capture only</source>
        <translation>仅实时 tick 捕获</translation>
    </message>
    <message>
        <source>EFFICIENCY = NET KEPT ÷ PEAK FAVORABLE · MFE/MAE marked per tick while the trade was open</source>
        <translation>效率 = 净保留 ÷ 最大有利 · 持仓期间逐 tick 标记 MFE/MAE</translation>
    </message>
    <message>
        <source>%1 IMPORTED (never tick-marked)</source>
        <translation>%1 笔已导入 (从未逐 tick 标记)</translation>
    </message>
    <message>
        <source>%1 NEVER WENT FAVORABLE</source>
        <translation>%1 笔从未有利</translation>
    </message>
    <message>
        <source>GIVEBACK</source>
        <translation>回吐</translation>
    </message>
    <message>
        <source>PEAK $0</source>
        <translation>峰值 $0</translation>
    </message>
    <message>
        <source>NET KEPT ↑   dashed = perfect exit</source>
        <translation>净保留 ↑   虚线 = 完美离场</translation>
    </message>
    <message>
        <source>regime frozen AT ENTRY · never re-derived from today&apos;s book · n&lt;%1 = dashes</source>
        <translation>状态冻结于入场时 · 从不根据今日账簿重新推导 · n&lt;%1 = 短横</translation>
    </message>
    <message>
        <source>%1: %2 0DTE · %3 wall</source>
        <translation>%1: %2 0DTE · %3 墙位</translation>
    </message>
    <message>
        <source>readings — %1</source>
        <translation>读数 — %1</translation>
    </message>
    <message>
        <source>+%1 MORE</source>
        <translation>+%1 更多</translation>
    </message>
    <message>
        <source>scored since %1</source>
        <translation>自 %1 起评分</translation>
    </message>
    <message>
        <source>scored since each level was drawn</source>
        <translation>自各价位绘制时起评分</translation>
    </message>
    <message>
        <source>RESPECT = held ÷ decided · &lt;%1 decisions = dashes · an audit, not a signal</source>
        <translation>尊重度 = 守住 ÷ 已判定 · &lt;%1 次判定 = 短横 · 是审计，不是信号</translation>
    </message>
    <message>
        <source>%1 NO-REACTION</source>
        <translation>%1 次无反应</translation>
    </message>
    <message>
        <source>RESPECT</source>
        <translation>尊重度</translation>
    </message>
    <message>
        <source>BREAK</source>
        <translation>突破</translation>
    </message>
    <message>
        <source>replaying %1 of %2 trades</source>
        <translation>正在回放 %1 / %2 笔交易</translation>
    </message>
    <message>
        <source>model fills · 1-minute tape</source>
        <translation>模型成交 · 1 分钟行情</translation>
    </message>
    <message>
        <source>TARGET = 1 TICK THROUGH IT</source>
        <translation>目标 = 穿过 1 TICK</translation>
    </message>
    <message>
        <source>STOP = THE STOP OR THE GAP&apos;S OPEN</source>
        <translation>止损 = 止损价或跳空开盘价</translation>
    </message>
    <message>
        <source>%1 AMBIGUOUS (A MINUTE REACHED BOTH)</source>
        <translation>%1 笔模糊 (同一分钟内两者均触及)</translation>
    </message>
    <message>
        <source>%1 WITH NO RECORDED TAPE</source>
        <translation>%1 笔无录制行情</translation>
    </message>
    <message>
        <source>%1 COULD NOT BE FETCHED</source>
        <translation>%1 笔无法获取</translation>
    </message>
    <message>
        <source>PLAN AHEAD</source>
        <translation>提前计划</translation>
    </message>
    <message>
        <source>THE DEBRIEF — %1</source>
        <translation>复盘 — %1</translation>
    </message>
    <message>
        <source>no closed trades this session — nothing to read back</source>
        <translation>本时段无已平仓交易 — 无可回顾</translation>
    </message>
    <message>
        <source>TRADES</source>
        <translation>交易</translation>
    </message>
    <message>
        <source>NET</source>
        <translation>净额</translation>
    </message>
    <message>
        <source>GROSS</source>
        <translation>毛额</translation>
    </message>
    <message>
        <source>WIN-LOSS</source>
        <translation>胜-负</translation>
    </message>
    <message>
        <source>W-L-SCRATCH</source>
        <translation>胜-负-平</translation>
    </message>
    <message>
        <source>EXPECTANCY R</source>
        <translation>期望 R</translation>
    </message>
    <message>
        <source>BEST</source>
        <translation>最佳</translation>
    </message>
    <message>
        <source>WORST</source>
        <translation>最差</translation>
    </message>
    <message>
        <source>AVG HOLD</source>
        <translation>平均持仓时间</translation>
    </message>
    <message>
        <source>R-COUNTED</source>
        <translation>计入 R</translation>
    </message>
    <message>
        <source>%1 of %2 (bracket stop)</source>
        <translation>%1 / %2 (括号单止损)</translation>
    </message>
    <message>
        <source>SETUP LINKED</source>
        <translation>已链接策略</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>TAGS</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>none applied</source>
        <translation>未应用</translation>
    </message>
    <message>
        <source>DAY CARD</source>
        <translation>当日卡片</translation>
    </message>
    <message>
        <source>plan written</source>
        <translation>已写计划</translation>
    </message>
    <message>
        <source>no plan</source>
        <translation>无计划</translation>
    </message>
    <message>
        <source>review written</source>
        <translation>已写复盘</translation>
    </message>
    <message>
        <source>no review</source>
        <translation>无复盘</translation>
    </message>
    <message>
        <source>unrated</source>
        <translation>未评级</translation>
    </message>
    <message>
        <source>rated %1/3</source>
        <translation>评级 %1/3</translation>
    </message>
    <message>
        <source>THE MIRROR — %1</source>
        <translation>镜子 — %1</translation>
    </message>
    <message>
        <source>no closed trades this month yet</source>
        <translation>本月尚无已平仓交易</translation>
    </message>
    <message>
        <source>▶ SPEAK</source>
        <translation>▶ 朗读</translation>
    </message>
    <message>
        <source>the ship speaks only lines its voice actually holds; your numbers stay on the board</source>
        <translation>飞船只说它语音中真实存在的台词；你的数字留在看板上</translation>
    </message>
    <message>
        <source>the ship has no line for this session — the numbers above are the debrief</source>
        <translation>飞船没有本时段的台词 — 上面的数字就是复盘</translation>
    </message>
    <message>
        <source>Speech is not available: %1.</source>
        <translation>语音不可用: %1。</translation>
    </message>
    <message>
        <source>live fills only · 1 s book</source>
        <translation>仅实盘成交 · 1 s 账簿</translation>
    </message>
    <message>
        <source>grading %1 of %2 fills</source>
        <translation>正在评级 %1 / %2 笔成交</translation>
    </message>
    <message>
        <source>SLIPPAGE = FILL vs ARRIVAL MID, + = PAID</source>
        <translation>滑点 = 成交价 vs 到达时中间价，+ = 多付</translation>
    </message>
    <message>
        <source>AFTER = MID 60 s LATER, + = WENT MY WAY</source>
        <translation>之后 = 60 s 后的中间价，+ = 对我有利</translation>
    </message>
    <message>
        <source>AHEAD = SIZE AT MY PRICE WHEN PLACED (A PAPER FILL ASSUMED 0)</source>
        <translation>排队 = 下单时我价位上的挂单量 (模拟成交假定为 0)</translation>
    </message>
    <message>
        <source>%1 ON SYMBOLS WITH NO RECORDED BOOK</source>
        <translation>%1 笔在无录制账簿的品种上</translation>
    </message>
    <message>
        <source>%1 WITH NO BOOK AT THE FILL</source>
        <translation>%1 笔成交时无账簿</translation>
    </message>
    <message>
        <source>PAID</source>
        <translation>多付</translation>
    </message>
    <message>
        <source>no trades tagged Mistake</source>
        <translation>无标记为失误的交易</translation>
    </message>
    <message>
        <source>MISTAKES %1 · %2 TRD</source>
        <translation>失误 %1 · %2 笔</translation>
    </message>
    <message>
        <source>EX-MISTAKES</source>
        <translation>剔除失误</translation>
    </message>
    <message>
        <source>NO TRADES</source>
        <translation>无交易</translation>
    </message>
    <message>
        <source>%1 · %2 TRD</source>
        <translation>%1 · %2 笔</translation>
    </message>
    <message>
        <source>WEEK</source>
        <translation>周</translation>
    </message>
    <message>
        <source>%1 TRD</source>
        <translation>%1 笔</translation>
    </message>
    <message>
        <source>R = NET P&amp;L ÷ BRACKET RISK</source>
        <translation>R = 净 P&amp;L ÷ 括号单风险</translation>
    </message>
    <message>
        <source>%1 NO-R EXCLUDED</source>
        <translation>%1 笔无 R 已排除</translation>
    </message>
    <message>
        <source>YOUR setups · YOUR fills · n&lt;%1 = dashes · an audit, not a signal</source>
        <translation>你的策略 · 你的成交 · n&lt;%1 = 短横 · 是审计，不是信号</translation>
    </message>
    <message>
        <source>The answer came back unreadable.</source>
        <translation>返回的答案无法读取。</translation>
    </message>
    <message>
        <source>The recorded tape it searches covers ES, NQ, RTY and YM (and their micros) so far.</source>
        <translation>目前其搜索的录制行情覆盖 ES、NQ、RTY 和 YM (及其微型合约)。</translation>
    </message>
    <message>
        <source>The recorded tape for %1 stops at %2. Nothing is recorded at the moment you asked about.</source>
        <translation>%1 的录制行情止于 %2。你所询问的时刻没有录制内容。</translation>
    </message>
    <message>
        <source>No clean window at that moment: it sits in a data hole, the first minutes of a session, </source>
        <translation>该时刻没有干净的窗口: 它位于数据空洞、时段开始的最初几分钟、 </translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the recorded tape.</source>
        <translation>无法访问录制行情。</translation>
    </message>
    <message>
        <source>PATTERN MATCH · %1 · +60 min %2 pts at the chosen price</source>
        <translation>形态匹配 · %1 · 在所选价格 +60 分钟 %2 点</translation>
    </message>
    <message>
        <source>%1 · the %2 min to %3</source>
        <translation>%1 · %2 分钟至 %3</translation>
    </message>
    <message>
        <source>moves in points at %1</source>
        <translation>以点计的波动，于 %1</translation>
    </message>
    <message>
        <source>Reading the recorded tape…</source>
        <translation>正在读取录制行情…</translation>
    </message>
    <message>
        <source>No earlier session had a clean window at this time of day</source>
        <translation>此前没有任何时段在一天中的此时有干净窗口</translation>
    </message>
    <message>
        <source>%1 closest of %2 earlier sessions (%3 to %4), same time of day ±45 min</source>
        <translation>%2 个此前时段中最接近的 %1 个 (%3 至 %4)，一天中相同时间 ±45 分钟</translation>
    </message>
    <message>
        <source>ALL DAYS = every one of those sessions at this minute, the base rate to read the matches against</source>
        <translation>全部日期 = 所有这些时段在此分钟的表现，用于对照匹配结果的基准</translation>
    </message>
    <message>
        <source>now</source>
        <translation>现在</translation>
    </message>
    <message>
        <source>Pick the line and the moment it fires, then RUN. The study runs on this chart&apos;s symbol and </source>
        <translation>选择线条及其触发时刻，然后点击 RUN。指标基于此图表的品种运行，并 </translation>
    </message>
    <message>
        <source>Reading the recorded tape and running the study on it…</source>
        <translation>正在读取录制行情并在其上运行指标…</translation>
    </message>
    <message>
        <source>%1 → %2 · %3 bars · buy/sell split on %4</source>
        <translation>%1 → %2 · %3 根K线 · 买/卖拆分基于 %4</translation>
    </message>
    <message>
        <source>first-hand recorded tape</source>
        <translation>一手录制行情</translation>
    </message>
    <message>
        <source>vendor bars</source>
        <translation>供应商K线</translation>
    </message>
    <message>
        <source>%1 bars left out (a second feed&apos;s fill-ins, or another instrument&apos;s prices)</source>
        <translation>%1 根K线被排除 (第二数据源的填补，或其他品种的价格)</translation>
    </message>
    <message>
        <source>It never fired on these bars. Check the line and the value it has to cross.</source>
        <translation>它在这些K线上从未触发。请检查线条及其需要穿越的值。</translation>
    </message>
    <message>
        <source>+%1 BARS: %2 points your way on average over %3 firings (95%: %4 to %5), all bars %6</source>
        <translation>+%1 根K线: %3 次触发平均对你有利 %2 点 (95%: %4 至 %5)，全部K线 %6</translation>
    </message>
    <message>
        <source>BETTER THAN ALL BARS</source>
        <translation>优于全部K线</translation>
    </message>
    <message>
        <source>WORSE THAN ALL BARS</source>
        <translation>差于全部K线</translation>
    </message>
    <message>
        <source>WITHIN NOISE OF ALL BARS</source>
        <translation>与全部K线差异在噪声范围内</translation>
    </message>
    <message>
        <source>+%1 BARS: %2 separate firings, too few to judge (it takes %3)</source>
        <translation>+%1 根K线: %2 次独立触发，太少无法判断 (需要 %3 次)</translation>
    </message>
    <message>
        <source>LOOK-AHEAD CHECK: no firing could be re-run on its own history.</source>
        <translation>前视检查: 没有任何触发能够基于其自身历史重新运行。</translation>
    </message>
    <message>
        <source>LOOK-AHEAD CHECK: %1 of %1 sampled firings came out the same on only the bars up to them.</source>
        <translation>前视检查: 在仅用截至其时的K线时，%1 / %1 次抽样触发结果相同。</translation>
    </message>
    <message>
        <source>LOOK-AHEAD: %1 of %2 sampled firings came out different on only the bars up to them. The study </source>
        <translation>前视: 在仅用截至其时的K线时，%1 / %2 次抽样触发结果不同。该指标 </translation>
    </message>
    <message>
        <source>%1 hours</source>
        <translation>%1 小时</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>Moves are points from the close of the bar that fired, signed so + went your way; the %1-bar </source>
        <translation>波动为从触发K线收盘价起的点数，带符号，+ 表示对你有利；%1-K线 </translation>
    </message>
    <message>
        <source>+%1 bars</source>
        <translation>+%1 根K线</translation>
    </message>
    <message>
        <source>WHERE IT FIRED · NEW YORK HOUR · COLOUR = +%1 BARS</source>
        <translation>触发位置 · 纽约时间小时 · 颜色 = +%1 根K线</translation>
    </message>
    <message>
        <source>+%1 BARS, ONE FIRING AT A TIME, SUMMED (POINTS)</source>
        <translation>+%1 根K线，逐次触发累加 (点)</translation>
    </message>
    <message>
        <source>LINE</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>FIRES WHEN IT</source>
        <translation>触发条件</translation>
    </message>
    <message>
        <source>READ IT AS</source>
        <translation>解读为</translation>
    </message>
    <message>
        <source>long</source>
        <translation>多头</translation>
    </message>
    <message>
        <source>short</source>
        <translation>空头</translation>
    </message>
    <message>
        <source>OVER THE LAST</source>
        <translation>回看期</translation>
    </message>
    <message>
        <source>4 weeks</source>
        <translation>4 周</translation>
    </message>
    <message>
        <source>13 weeks</source>
        <translation>13 周</translation>
    </message>
    <message>
        <source>26 weeks</source>
        <translation>26 周</translation>
    </message>
    <message>
        <source>RUN</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>read short</source>
        <translation>解读为做空</translation>
    </message>
    <message>
        <source>read long</source>
        <translation>解读为做多</translation>
    </message>
    <message>
        <source>The chart this tunnel was opened on is gone. Open it again from a chart.</source>
        <translation>打开此风洞的图表已不存在。请从图表重新打开。</translation>
    </message>
    <message>
        <source>That study is no longer on the chart, or has drawn nothing yet.</source>
        <translation>该指标已不在图表上，或尚未绘制任何内容。</translation>
    </message>
    <message>
        <source>The wind tunnel runs on 1m, 5m, 15m, 30m, 1h and 4h bars. This chart is on %1.</source>
        <translation>风洞运行于 1m、5m、15m、30m、1h 和 4h K线。此图表为 %1。</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the recorded bars (%1). Try RUN again.</source>
        <translation>无法读取录制K线 (%1)。请再次点击 RUN。</translation>
    </message>
    <message>
        <source>Only %1 recorded bars came back for %2 %3. That is too few to test on.</source>
        <translation>%2 %3 仅返回了 %1 根录制K线。太少，无法测试。</translation>
    </message>
    <message>
        <source>The study failed while computing.</source>
        <translation>指标计算时失败。</translation>
    </message>
    <message>
        <source>WIND TUNNEL · %1 · %2 · fired %3</source>
        <translation>风洞 · %1 · %2 · 触发 %3 次</translation>
    </message>
    <message>
        <source>Demo Session — ES — %1 to %2</source>
        <translation>演示时段 — ES — %1 至 %2</translation>
    </message>
    <message>
        <source>Wind Tunnel</source>
        <translation>风洞</translation>
    </message>
    <message>
        <source>No studies on the chart. Add one from Custom Studies › Add Study, then test it here.</source>
        <translation>图表上没有指标。请从 自定义指标 › 添加指标 添加一个，然后在这里测试。</translation>
    </message>
    <message>
        <source>Study to test:</source>
        <translation>要测试的指标:</translation>
    </message>
    <message>
        <source>The hedge tape covers ES and NQ (and their micros).</source>
        <translation>对冲行情覆盖 ES 和 NQ (及其微型合约)。</translation>
    </message>
    <message>
        <source>Waiting for the gamma book&apos;s projection grid</source>
        <translation>等待 gamma 账簿的预测网格</translation>
    </message>
    <message>
        <source>Model-implied, not observed flow · %1 contracts to stay delta-flat · IV held, OI frozen</source>
        <translation>模型推算，非观测流量 · 保持 delta 中性需 %1 手 · IV 保持不变，OI 冻结</translation>
    </message>
    <message>
        <source>%1 at %2: on +1 pt the book %3 %4 %1, on −1 pt the reverse</source>
        <translation>%1 于 %2: 每上涨 1 点账簿 %3 %4 %1，下跌 1 点则相反</translation>
    </message>
    <message>
        <source>sells</source>
        <translation>卖出</translation>
    </message>
    <message>
        <source>buys</source>
        <translation>买入</translation>
    </message>
    <message>
        <source>Long gamma here: hedging leans against the move</source>
        <translation>此处为多 gamma: 对冲逆势而行</translation>
    </message>
    <message>
        <source>Short gamma here: hedging leans with the move</source>
        <translation>此处为空 gamma: 对冲顺势而行</translation>
    </message>
    <message>
        <source>Price is outside the model grid (%1 to %2)</source>
        <translation>价格超出模型网格 (%1 至 %2)</translation>
    </message>
    <message>
        <source>Waiting for the first print</source>
        <translation>等待首笔成交</translation>
    </message>
    <message>
        <source>buys on +1 pt</source>
        <translation>每上涨 1 点买入</translation>
    </message>
    <message>
        <source>sells on +1 pt</source>
        <translation>每上涨 1 点卖出</translation>
    </message>
    <message>
        <source>γ flips %1</source>
        <translation>γ 翻转 %1</translation>
    </message>
    <message>
        <source>off grid</source>
        <translation>超出网格</translation>
    </message>
    <message>
        <source>Welcome to Quorvane Ravoziv</source>
        <translation>欢迎使用 Quorvane Ravoziv</translation>
    </message>
    <message>
        <source>License Agreement &amp; Risk Disclosure</source>
        <translation>许可协议 &amp; 风险披露</translation>
    </message>
    <message>
        <source>Please review the agreement below. You must accept it to use Quorvane Ravoziv.</source>
        <translation>请阅读以下协议。你必须接受它才能使用 Quorvane Ravoziv。</translation>
    </message>
    <message>
        <source>⚠  Market data is informational only — not investment advice. Trading carries substantial risk of loss.</source>
        <translation>⚠  市场数据仅供参考 — 非投资建议。交易存在重大亏损风险。</translation>
    </message>
    <message>
        <source>I have read and agree to the End User License Agreement above.</source>
        <translation>我已阅读并同意上述最终用户许可协议。</translation>
    </message>
    <message>
        <source>Send crash reports without asking  (optional — off means I ask you first)</source>
        <translation>无需询问即发送崩溃报告  (可选 — 关闭表示我会先询问你)</translation>
    </message>
    <message>
        <source>What a crash report carries: the error line, up to 14 stack frames, the app version and </source>
        <translation>崩溃报告包含的内容: 错误行、最多 14 个堆栈帧、应用版本和 </translation>
    </message>
    <message>
        <source>Check “I agree” above to continue.</source>
        <translation>勾选上方的 “我同意” 以继续。</translation>
    </message>
    <message>
        <source>Decline &amp;&amp; Quit</source>
        <translation>拒绝并退出</translation>
    </message>
    <message>
        <source>Agree &amp;&amp; Continue</source>
        <translation>同意并继续</translation>
    </message>
    <message>
        <source>Quorvane Ravoziv crashed</source>
        <translation>Quorvane Ravoziv 已崩溃</translation>
    </message>
    <message>
        <source>Quorvane Ravoziv closed unexpectedly on %1. I&apos;d like to see why.</source>
        <translation>Quorvane Ravoziv 于 %1 意外关闭。我想查明原因。</translation>
    </message>
    <message>
        <source>Quorvane Ravoziv has closed unexpectedly %1 times that I haven&apos;t asked you about. The newest was </source>
        <translation>Quorvane Ravoziv 已意外关闭 %1 次，我尚未向你询问。最近一次是 </translation>
    </message>
    <message>
        <source>%1 is the %2,</source>
        <translation>%1 是 %2，</translation>
    </message>
    <message>
        <source>%1 crossed %2 %3.</source>
        <translation>%1 穿越了 %2 %3。</translation>
    </message>
    <message>
        <source>%1 - %2 %3 %4.</source>
        <translation>%1 - %2 %3 %4。</translation>
    </message>
    <message>
        <source>Study Editor</source>
        <translation>指标编辑器</translation>
    </message>
    <message>
        <source>No C++ compiler was found. Install clang++ (or set QUORVANE_STUDY_TOOLCHAIN) </source>
        <translation>未找到 C++ 编译器。请安装 clang++ (或设置 QUORVANE_STUDY_TOOLCHAIN) </translation>
    </message>
    <message>
        <source>Re-check</source>
        <translation>重新检查</translation>
    </message>
    <message>
        <source>Wind Tunnel ▸</source>
        <translation>风洞 ▸</translation>
    </message>
    <message>
        <source>Run the study you just loaded over months of recorded tape</source>
        <translation>在数月的录制行情上运行你刚加载的指标</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Compiler output appears here.</source>
        <translation>编译器输出显示在这里。</translation>
    </message>
    <message>
        <source>Custom study &apos;%1&apos; disabled — compute exceeded 10s</source>
        <translation>自定义指标 &apos;%1&apos; 已禁用 — 计算超过 10s</translation>
    </message>
    <message>
        <source>Chart Presets</source>
        <translation>图表预设</translation>
    </message>
    <message>
        <source>Open a chart first, then save it as a preset.</source>
        <translation>请先打开图表，再将其保存为预设。</translation>
    </message>
    <message>
        <source>Save Chart Preset</source>
        <translation>保存图表预设</translation>
    </message>
    <message>
        <source>Preset name:</source>
        <translation>预设名称:</translation>
    </message>
    <message>
        <source>Manage Chart Presets</source>
        <translation>管理图表预设</translation>
    </message>
    <message>
        <source>No saved chart presets yet. Use &quot;Save Current Chart as Preset…&quot; to create one.</source>
        <translation>尚无已保存的图表预设。使用 &quot;将当前图表保存为预设…&quot; 创建一个。</translation>
    </message>
    <message>
        <source>Delete Chart Preset</source>
        <translation>删除图表预设</translation>
    </message>
    <message>
        <source>Preset to delete:</source>
        <translation>要删除的预设:</translation>
    </message>
    <message>
        <source>Manage Study Plugins</source>
        <translation>管理指标插件</translation>
    </message>
    <message>
        <source>Studies you compile in the Study Editor are trusted automatically. A study plugin library dropped </source>
        <translation>你在指标编辑器中编译的指标会被自动信任。放入的指标插件库 </translation>
    </message>
    <message>
        <source>native code with full access to your computer</source>
        <translation>可完全访问你电脑的原生代码</translation>
    </message>
    <message>
        <source>UNTRUSTED — blocked</source>
        <translation>不受信任 — 已阻止</translation>
    </message>
    <message>
        <source>(trust only what you wrote or got from someone you trust):</source>
        <translation>(只信任你自己编写的或从你信任的人那里获得的):</translation>
    </message>
    <message>
        <source>blocked</source>
        <translation>已阻止</translation>
    </message>
    <message>
        <source>Trust &amp;&amp; Load</source>
        <translation>信任并加载</translation>
    </message>
    <message>
        <source>No untrusted study plugins.</source>
        <translation>没有不受信任的指标插件。</translation>
    </message>
    <message>
        <source>Trust study plugin?</source>
        <translation>信任指标插件?</translation>
    </message>
    <message>
        <source>%1

A study plugin is native code that runs with FULL access to your computer — the same trust as </source>
        <translation>%1

指标插件是以完全访问你电脑的权限运行的原生代码 — 与以下同等信任 </translation>
    </message>
    <message>
        <source>TRUST + LOAD</source>
        <translation>信任 + 加载</translation>
    </message>
    <message>
        <source>trusted · loaded ✓</source>
        <translation>已信任 · 已加载 ✓</translation>
    </message>
    <message>
        <source>load failed</source>
        <translation>加载失败</translation>
    </message>
    <message>
        <source>Load failed</source>
        <translation>加载失败</translation>
    </message>
    <message>
        <source>Couldn&apos;t load %1: %2</source>
        <translation>无法加载 %1: %2</translation>
    </message>
    <message>
        <source>Updating Quorvane Ravoziv</source>
        <translation>正在更新 Quorvane Ravoziv</translation>
    </message>
    <message>
        <source>Quorvane Ravoziv %1 is available.</source>
        <translation>Quorvane Ravoziv %1 已可用。</translation>
    </message>
    <message>
        <source>Roll Back to Previous Build</source>
        <translation>回滚到上一个版本</translation>
    </message>
    <message>
        <source>Roll Back to %1</source>
        <translation>回滚到 %1</translation>
    </message>
    <message>
        <source>Updated to %1</source>
        <translation>已更新到 %1</translation>
    </message>
    <message>
        <source>Signed in to Quorvane — the data feed is reconnecting.</source>
        <translation>已登录 Quorvane — 数据源正在重新连接。</translation>
    </message>
    <message>
        <source>Opening your browser to sign in to Quorvane…</source>
        <translation>正在打开浏览器以登录 Quorvane…</translation>
    </message>
    <message>
        <source>Signed out — sign in to continue</source>
        <translation>已退出登录 — 登录以继续</translation>
    </message>
    <message>
        <source>%1 · lit by %2</source>
        <translation>%1 · 由 %2 点亮</translation>
    </message>
    <message>
        <source>(no detail carried)</source>
        <translation>(无详细信息)</translation>
    </message>
    <message>
        <source>The saved layout you&apos;re on. Ctrl+1..9 switch desks; assign them under Presets ▸ My </source>
        <translation>你当前所在的已保存布局。Ctrl+1..9 切换工作台；在 预设 ▸ 我的 </translation>
    </message>
    <message>
        <source>FEED IDLE</source>
        <translation>数据空闲</translation>
    </message>
    <message>
        <source>Live data stopped flowing.</source>
        <translation>实时数据已停止。</translation>
    </message>
    <message>
        <source>live (GEX poll)</source>
        <translation>实时 (GEX 轮询)</translation>
    </message>
    <message>
        <source>ENGINE %1</source>
        <translation>引擎 %1</translation>
    </message>
    <message>
        <source>Workspace reset</source>
        <translation>工作区已重置</translation>
    </message>
    <message>
        <source>The last exit was interrupted before your layout was safely saved, so I loaded the </source>
        <translation>上次退出在布局安全保存前被中断，因此我加载了 </translation>
    </message>
    <message>
        <source>Workspace recovered</source>
        <translation>工作区已恢复</translation>
    </message>
    <message>
        <source>The last exit was interrupted, so I restored your previous saved layout.</source>
        <translation>上次退出被中断，因此我恢复了你上一个已保存的布局。</translation>
    </message>
    <message>
        <source>Previous workspace backed up</source>
        <translation>上一个工作区已备份</translation>
    </message>
    <message>
        <source>Your earlier layout was saved before this version reset it — Window ▸ Restore </source>
        <translation>你先前的布局在此版本重置前已保存 — 窗口 ▸ 恢复 </translation>
    </message>
    <message>
        <source>The terminal now opens on a fixed desk</source>
        <translation>终端现在会打开固定的工作台</translation>
    </message>
    <message>
        <source>Same layout every launch. Your previous arrangement was saved — Window ▸ Restore </source>
        <translation>每次启动都是相同布局。你之前的排列已保存 — 窗口 ▸ 恢复 </translation>
    </message>
    <message>
        <source>About Quorvane Ravoziv</source>
        <translation>关于 Quorvane Ravoziv</translation>
    </message>
    <message>
        <source>Symbol Search</source>
        <translation>品种搜索</translation>
    </message>
    <message>
        <source>Could not open crash log folder: %1</source>
        <translation>无法打开崩溃日志文件夹: %1</translation>
    </message>
    <message>
        <source>The last exit was interrupted before your layout was safely saved, so I loaded the default layout.</source>
        <translation>上次退出在布局安全保存前被中断，因此我加载了默认布局。</translation>
    </message>
    <message>
        <source>Applied &quot;%1&quot; multi-monitor layout</source>
        <translation>已应用 &quot;%1&quot; 多显示器布局</translation>
    </message>
    <message>
        <source>Monitor %1 is no longer connected — opened on the primary display instead.</source>
        <translation>显示器 %1 已不再连接 — 已改为在主显示器上打开。</translation>
    </message>
    <message>
        <source>the saved panel layout is %1 MB, more than a layout can be (%2 MB)</source>
        <translation>保存的面板布局为 %1 MB，超过布局上限 (%2 MB)</translation>
    </message>
    <message>
        <source>the saved panel layout cannot be read</source>
        <translation>保存的面板布局无法读取</translation>
    </message>
    <message>
        <source>A layout needs a name.</source>
        <translation>布局需要名称。</translation>
    </message>
    <message>
        <source>Layout names cannot contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation>布局名称不能包含 &quot;/&quot; 或 &quot;\&quot;。</translation>
    </message>
    <message>
        <source>Layout &quot;%1&quot; saved</source>
        <translation>布局 &quot;%1&quot; 已保存</translation>
    </message>
    <message>
        <source>Layout &quot;%1&quot; loaded</source>
        <translation>布局 &quot;%1&quot; 已加载</translation>
    </message>
    <message>
        <source>Applied &quot;%1&quot; preset</source>
        <translation>已应用 &quot;%1&quot; 预设</translation>
    </message>
    <message>
        <source>DESK %1 · %2</source>
        <translation>工作台 %1 · %2</translation>
    </message>
    <message>
        <source>Minimal mode ON — boot theatre, ambient + squawk silenced</source>
        <translation>极简模式开启 — 启动特效、环境音 + 播报已静音</translation>
    </message>
    <message>
        <source>Minimal mode OFF — the ship is back</source>
        <translation>极简模式关闭 — 飞船回来了</translation>
    </message>
    <message>
        <source>Workspace template applied</source>
        <translation>已应用工作区模板</translation>
    </message>
    <message>
        <source>Desk %1  (Ctrl+%1) — %2</source>
        <translation>工作台 %1  (Ctrl+%1) — %2</translation>
    </message>
    <message>
        <source>Detached %1 panels across %2 monitor(s)</source>
        <translation>已将 %1 个面板分离到 %2 台显示器</translation>
    </message>
    <message>
        <source>%1 floating panel(s) came back on a monitor that is no longer connected - docked them here.</source>
        <translation>%1 个浮动面板回到了已断开的显示器上 - 已将它们停靠到这里。</translation>
    </message>
    <message>
        <source>The saved panel layout was not used (%1) - the panels open in the default arrangement.</source>
        <translation>未使用保存的面板布局 (%1) - 面板以默认排列打开。</translation>
    </message>
    <message>
        <source>File is not a valid Quorvane workspace JSON.</source>
        <translation>文件不是有效的 Quorvane 工作区 JSON。</translation>
    </message>
    <message>
        <source>The file holds no workspace settings - nothing was changed.</source>
        <translation>文件不包含工作区设置 - 未做任何更改。</translation>
    </message>
    <message>
        <source>The panel layout under %1 in the file is damaged (%2) - nothing was changed.</source>
        <translation>文件中 %1 下的面板布局已损坏 (%2) - 未做任何更改。</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>Workspace saved to user settings</source>
        <translation>工作区已保存到用户设置</translation>
    </message>
    <message>
        <source>Export Workspace</source>
        <translation>导出工作区</translation>
    </message>
    <message>
        <source>Quorvane Workspace JSON (*.json)</source>
        <translation>Quorvane 工作区 JSON (*.json)</translation>
    </message>
    <message>
        <source>Workspace exported to %1 (%2 settings)</source>
        <translation>工作区已导出到 %1 (%2 项设置)</translation>
    </message>
    <message>
        <source>Import Workspace</source>
        <translation>导入工作区</translation>
    </message>
    <message>
        <source>Replace your settings in these groups with the file&apos;s?

%1</source>
        <translation>用文件中的设置替换这些组中的设置?

%1</translation>
    </message>
    <message>
        <source>

This includes risk, broker or webhook settings: %1</source>
        <translation>

其中包含风险、经纪商或 webhook 设置: %1</translation>
    </message>
    <message>
        <source>

Panel layouts with damaged splitter sizes were repaired: %1</source>
        <translation>

已修复分割器尺寸损坏的面板布局: %1</translation>
    </message>
    <message>
        <source>

Your current workspace is backed up first (Restore Previous Workspace brings it back).</source>
        <translation>

会先备份你当前的工作区 (恢复上一个工作区 可将其找回)。</translation>
    </message>
    <message>
        <source>IMPORT</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Workspace imported from %1 (%2 settings)</source>
        <translation>已从 %1 导入工作区 (%2 项设置)</translation>
    </message>
    <message>
        <source>Reset Workspace</source>
        <translation>重置工作区</translation>
    </message>
    <message>
        <source>Discard current panel layout and restore defaults?</source>
        <translation>放弃当前面板布局并恢复默认值?</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Workspace reset — restart app to see defaults</source>
        <translation>工作区已重置 — 重启应用以查看默认值</translation>
    </message>
    <message>
        <source>Restore Previous Workspace</source>
        <translation>恢复上一个工作区</translation>
    </message>
    <message>
        <source>There is no previous workspace backup to restore.</source>
        <translation>没有可恢复的上一个工作区备份。</translation>
    </message>
    <message>
        <source>Restore the workspace layout saved the last time something replaced it — a version </source>
        <translation>恢复上次被替换时保存的工作区布局 — 版本 </translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>The backup could not be read — nothing was changed.</source>
        <translation>无法读取备份 — 未做任何更改。</translation>
    </message>
    <message>
        <source>Your previous workspace was restored, and the terminal will open on it from now on instead of </source>
        <translation>你之前的工作区已恢复，从现在起终端将在其上打开，而不是 </translation>
    </message>
    <message>
        <source>The wall layout was not applied: %1.</source>
        <translation>墙布局未应用: %1。</translation>
    </message>
    <message>
        <source>Wall layout &quot;%1&quot; applied</source>
        <translation>墙布局 &quot;%1&quot; 已应用</translation>
    </message>
    <message>
        <source>Wall layout &quot;%1&quot; applied — %2 folded, %3 lost</source>
        <translation>墙布局 &quot;%1&quot; 已应用 — %2 个已折叠，%3 个丢失</translation>
    </message>
    <message>
        <source>Wall layout &quot;%1&quot; captured</source>
        <translation>墙布局 &quot;%1&quot; 已捕获</translation>
    </message>
    <message>
        <source>Wall layout &quot;%1&quot;</source>
        <translation>墙布局 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cash clock</source>
        <translation>现货时钟</translation>
    </message>
    <message>
        <source>Type a symbol (ES, AAPL, SPY...) — Enter to pick, ESC to close</source>
        <translation>输入品种 (ES, AAPL, SPY...) — Enter 选择，ESC 关闭</translation>
    </message>
    <message>
        <source>%1 symbols  ·  ★ / right-click to pin favourites</source>
        <translation>%1 个品种  ·  ★ / 右键固定收藏</translation>
    </message>
    <message>
        <source>→ %1 (as typed)</source>
        <translation>→ %1 (按输入)</translation>
    </message>
    <message>
        <source>%1 of %2 match</source>
        <translation>%1 / %2 个匹配</translation>
    </message>
    <message>
        <source>%1 match · futures, FX, crypto + listed companies</source>
        <translation>%1 个匹配 · 期货、外汇、加密 + 上市公司</translation>
    </message>
    <message>
        <source>* Pin %1 to top</source>
        <translation>* 将 %1 置顶</translation>
    </message>
    <message>
        <source>A browser window opened — finish signing in there.</source>
        <translation>已打开浏览器窗口 — 请在那里完成登录。</translation>
    </message>
    <message>
        <source>INFO+</source>
        <translation>INFO+</translation>
    </message>
    <message>
        <source>WARN+</source>
        <translation>WARN+</translation>
    </message>
    <message>
        <source>ERR+</source>
        <translation>ERR+</translation>
    </message>
    <message>
        <source>Search substring…</source>
        <translation>搜索子串…</translation>
    </message>
    <message>
        <source>%1 lines · tailing</source>
        <translation>%1 行 · 跟踪中</translation>
    </message>
    <message>
        <source>0 lines · tailing</source>
        <translation>0 行 · 跟踪中</translation>
    </message>
    <message>
        <source>The lock is one-way for today: raising the limit or disabling the lockout does </source>
        <translation>今日锁定是单向的: 提高限额或禁用锁定不会 </translation>
    </message>
    <message>
        <source>Go to symbol</source>
        <translation>转到品种</translation>
    </message>
    <message>
        <source>type to filter</source>
        <translation>输入以过滤</translation>
    </message>
    <message>
        <source>Enter to route</source>
        <translation>Enter 路由</translation>
    </message>
    <message>
        <source>symbol…</source>
        <translation>品种…</translation>
    </message>
    <message>
        <source>→ %1 (route as typed)</source>
        <translation>→ %1 (按输入路由)</translation>
    </message>
    <message>
        <source>Hotkey Cheat Sheet</source>
        <translation>快捷键速查表</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Enter to run highlighted</source>
        <translation>Enter 运行高亮项</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>type it in the command line</source>
        <translation>在命令行中输入</translation>
    </message>
    <message>
        <source>filter…</source>
        <translation>过滤…</translation>
    </message>
    <message>
        <source>Signing in is not available in this build.</source>
        <translation>此版本不支持登录。</translation>
    </message>
    <message>
        <source>Sign-in failed: %1</source>
        <translation>登录失败: %1</translation>
    </message>
    <message>
        <source>Data Sources</source>
        <translation>数据源</translation>
    </message>
    <message>
        <source>Apply Workspace Template</source>
        <translation>应用工作区模板</translation>
    </message>
    <message>
        <source>Theme: DARK</source>
        <translation>主题: 深色</translation>
    </message>
    <message>
        <source>Theme: LIGHT</source>
        <translation>主题: 浅色</translation>
    </message>
    <message>
        <source>Instant replay: no active symbol</source>
        <translation>即时回放: 无当前品种</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>Couldn&apos;t write %1.</source>
        <translation>无法写入 %1。</translation>
    </message>
    <message>
        <source>Table exported to %1</source>
        <translation>表格已导出到 %1</translation>
    </message>
    <message>
        <source>Export study template</source>
        <translation>导出指标模板</translation>
    </message>
    <message>
        <source>Study templates (*.json)</source>
        <translation>指标模板 (*.json)</translation>
    </message>
    <message>
        <source>Import study template</source>
        <translation>导入指标模板</translation>
    </message>
    <message>
        <source>DEAD-MAN HELD</source>
        <translation>死人开关已按住</translation>
    </message>
    <message>
        <source>Toggle %1</source>
        <translation>切换 %1</translation>
    </message>
    <message>
        <source>Order rejected for %1 — %2</source>
        <translation>%1 的订单被拒绝 — %2</translation>
    </message>
    <message>
        <source>broker rejected request</source>
        <translation>经纪商拒绝了请求</translation>
    </message>
    <message>
        <source>Broker rejected request</source>
        <translation>经纪商拒绝了请求</translation>
    </message>
    <message>
        <source>Broker rejected request — %1</source>
        <translation>经纪商拒绝了请求 — %1</translation>
    </message>
    <message>
        <source>%1 — the broker logged the session out: %2</source>
        <translation>%1 — 经纪商已登出会话: %2</translation>
    </message>
    <message>
        <source>Broker session</source>
        <translation>经纪商会话</translation>
    </message>
    <message>
        <source>No live order is unknown</source>
        <translation>没有未知状态的实盘订单</translation>
    </message>
    <message>
        <source>Settle an unknown order</source>
        <translation>处理未知订单</translation>
    </message>
    <message>
        <source>Order %1 (%2 %3 %4) may or may not be working at the broker. Look it up on the broker&apos;s </source>
        <translation>订单 %1 (%2 %3 %4) 可能在经纪商处挂着，也可能没有。请在经纪商的 </translation>
    </message>
    <message>
        <source>Working at the broker</source>
        <translation>在经纪商处挂单中</translation>
    </message>
    <message>
        <source>Not at the broker</source>
        <translation>不在经纪商处</translation>
    </message>
    <message>
        <source>Leave it unknown</source>
        <translation>保持未知</translation>
    </message>
    <message>
        <source>Reset broker message numbers</source>
        <translation>重置经纪商消息序号</translation>
    </message>
    <message>
        <source>Reset this session&apos;s FIX message numbers to 1? Do this only after your broker has agreed to reset </source>
        <translation>将本会话的 FIX 消息序号重置为 1? 只有在经纪商同意重置后才这样做 </translation>
    </message>
    <message>
        <source>Broker message numbers reset to 1 — the old file is kept beside the new one</source>
        <translation>经纪商消息序号已重置为 1 — 旧文件保留在新文件旁边</translation>
    </message>
    <message>
        <source>Broker book checked — it matches mine</source>
        <translation>已核对经纪商账簿 — 与我的一致</translation>
    </message>
    <message>
        <source>— LIVE broker positions NOT touched (live flatten routing is not wired; use </source>
        <translation>— 实盘经纪商持仓未触及 (实盘平仓路由未接通；请使用 </translation>
    </message>
    <message>
        <source>Flatten All — paper book already clean%1</source>
        <translation>全部平仓 — 模拟账簿已清空%1</translation>
    </message>
    <message>
        <source>working orders cancelled on %1 symbol(s) — no open positions</source>
        <translation>已撤销 %1 个品种的挂单 — 无未平仓持仓</translation>
    </message>
    <message>
        <source>close orders submitted for %1 position(s)%2; fills confirm on tape</source>
        <translation>已为 %1 个持仓提交平仓订单%2；成交以行情确认</translation>
    </message>
    <message>
        <source>, working orders cancelled on %1 more</source>
        <translation>，另撤销 %1 个品种的挂单</translation>
    </message>
    <message>
        <source>Flatten All — %1%2</source>
        <translation>全部平仓 — %1%2</translation>
    </message>
    <message>
        <source>LOSS LIMIT · LOCKED</source>
        <translation>亏损限额 · 已锁定</translation>
    </message>
    <message>
        <source>RESET THE RECORD</source>
        <translation>重置记录</translation>
    </message>
    <message>
        <source>Today, points</source>
        <translation>今日，点数</translation>
    </message>
    <message>
        <source>Wins · losses</source>
        <translation>盈 · 亏</translation>
    </message>
    <message>
        <source>Today, 1 contract</source>
        <translation>今日，1 手</translation>
    </message>
    <message>
        <source>Paper fills on the live tape, at the levels Veylor calls. Simulated results, %1, not </source>
        <translation>按 Veylor 喊出的价位在实时行情上模拟成交。模拟结果，%1，非 </translation>
    </message>
    <message>
        <source>no commissions</source>
        <translation>无佣金</translation>
    </message>
    <message>
        <source>Reset the record</source>
        <translation>重置记录</translation>
    </message>
    <message>
        <source>Clear every desk trade from the record and start the count again from now? </source>
        <translation>从记录中清除所有工作台交易并从现在重新开始计数? </translation>
    </message>
    <message>
        <source>DISARM</source>
        <translation>解除</translation>
    </message>
    <message>
        <source>ARM THE DESK</source>
        <translation>启用工作台</translation>
    </message>
    <message>
        <source>The record starts with the first closed trade.</source>
        <translation>记录从首笔平仓交易开始。</translation>
    </message>
    <message>
        <source>%1: %2 %3, %4 %5 · %6% %7 · %8 pts (%9) · %10 %11</source>
        <translation>%1: %2 %3，%4 %5 · %6% %7 · %8 点 (%9) · %10 %11</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>days</source>
        <translation>天</translation>
    </message>
    <message>
        <source>green</source>
        <translation>盈利</translation>
    </message>
    <message>
        <source>wins</source>
        <translation>胜</translation>
    </message>
    <message>
        <source>max drawdown</source>
        <translation>最大回撤</translation>
    </message>
    <message>
        <source>Flat.</source>
        <translation>空仓。</translation>
    </message>
    <message>
        <source>No levels yet today.</source>
        <translation>今日尚无价位。</translation>
    </message>
    <message>
        <source>the Globex-open half hour&apos;s high and low</source>
        <translation>Globex 开盘半小时的高点和低点</translation>
    </message>
    <message>
        <source>the first half hour&apos;s high and low</source>
        <translation>第一个半小时的高点和低点</translation>
    </message>
    <message>
        <source>The Asia session</source>
        <translation>亚洲时段</translation>
    </message>
    <message>
        <source>London</source>
        <translation>伦敦</translation>
    </message>
    <message>
        <source>The cash session</source>
        <translation>现货时段</translation>
    </message>
    <message>
        <source>%1 pt per round trip charged</source>
        <translation>每个往返收取 %1 点</translation>
    </message>
    <message>
        <source> on positive-gamma days</source>
        <translation> 在正 gamma 日</translation>
    </message>
    <message>
        <source> on negative-gamma days</source>
        <translation> 在负 gamma 日</translation>
    </message>
    <message>
        <source>%1%2 from %3: a limit %4 in front, target %5, stop %6 through</source>
        <translation>%1%2 自 %3: 前方 %4 限价单，目标 %5，止损穿过 %6</translation>
    </message>
    <message>
        <source>%1 from %2 ET: %3.</source>
        <translation>%1 自 %2 ET: %3。</translation>
    </message>
    <message>
        <source>Nothing new after %1.</source>
        <translation>%1 之后无新内容。</translation>
    </message>
    <message>
        <source>%1 × %2 on paper, done for the day at %3 pts, %4. Arm it and every round trip lands in the journal </source>
        <translation>模拟盘 %1 × %2，当日在 %3 点结束，%4。启用后每个往返都会记入日志 </translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>Free-form notes — entry setup, market context, etc.</source>
        <translation>自由格式备注 — 入场策略、市场背景等</translation>
    </message>
    <message>
        <source>NO DATA</source>
        <translation>无数据</translation>
    </message>
    <message>
        <source>TRAIL-STOP MANAGER</source>
        <translation>追踪止损管理器</translation>
    </message>
    <message>
        <source>Awaiting bars for %1...</source>
        <translation>等待 %1 的K线...</translation>
    </message>
    <message>
        <source>no bars - trail: %1</source>
        <translation>无K线 - 追踪: %1</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>up/long</source>
        <translation>上涨/多头</translation>
    </message>
    <message>
        <source>TRAIL STATE</source>
        <translation>追踪状态</translation>
    </message>
    <message>
        <source>LIVE TRAIL</source>
        <translation>实时追踪</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>关</translation>
    </message>
    <message>
        <source>(sell stop)</source>
        <translation>(卖出止损)</translation>
    </message>
    <message>
        <source>(buy stop)</source>
        <translation>(买入止损)</translation>
    </message>
    <message>
        <source>none this session</source>
        <translation>本时段无</translation>
    </message>
    <message>
        <source>stopped on #%1 - %2</source>
        <translation>已在 #%1 止损 - %2</translation>
    </message>
    <message>
        <source>ready - the next improvement moves it</source>
        <translation>就绪 - 下一次改善将移动它</translation>
    </message>
    <message>
        <source>CLOSE VS TRAIL</source>
        <translation>收盘 VS 追踪</translation>
    </message>
    <message>
        <source>TRAIL-WALK</source>
        <translation>追踪移动</translation>
    </message>
    <message>
        <source>%1 - walking working stop #%2, protective direction only</source>
        <translation>%1 - 正在移动挂单止损 #%2，仅保护方向</translation>
    </message>
    <message>
        <source>%1 stop back-walk - not moving any order</source>
        <translation>%1 止损回溯 - 不移动任何订单</translation>
    </message>
    <message>
        <source>close</source>
        <translation>收盘</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>止损</translation>
    </message>
    <message>
        <source>tight</source>
        <translation>紧</translation>
    </message>
    <message>
        <source>Set parent qty, duration and slice count to plan a schedule.</source>
        <translation>设置母单数量、持续时间和切片数以规划执行计划。</translation>
    </message>
    <message>
        <source>QTY OVER TIME</source>
        <translation>数量随时间</translation>
    </message>
    <message>
        <source>SLICE SCHEDULE</source>
        <translation>切片计划</translation>
    </message>
    <message>
        <source>CUM %</source>
        <translation>累计 %</translation>
    </message>
    <message>
        <source>… +%1 more slices</source>
        <translation>… +%1 个切片</translation>
    </message>
    <message>
        <source>cum%</source>
        <translation>累计%</translation>
    </message>
    <message>
        <source>Fixed-Risk %</source>
        <translation>固定风险 %</translation>
    </message>
    <message>
        <source>Kelly Fraction (½ Kelly)</source>
        <translation>凯利比例 (½ 凯利)</translation>
    </message>
    <message>
        <source>Vol-Targeted (ATR%)</source>
        <translation>波动率目标 (ATR%)</translation>
    </message>
    <message>
        <source>Shares: %1</source>
        <translation>股数: %1</translation>
    </message>
    <message>
        <source>$ risk: %1</source>
        <translation>$ 风险: %1</translation>
    </message>
    <message>
        <source>Risk: %1% of account%2</source>
        <translation>风险: 账户的 %1%%2</translation>
    </message>
    <message>
        <source> (held at %1%)</source>
        <translation> (保持在 %1%)</translation>
    </message>
    <message>
        <source>R-multiples (1R=$%1):  2R→$%2  3R→$%3  5R→$%4</source>
        <translation>R 倍数 (1R=$%1):  2R→$%2  3R→$%3  5R→$%4</translation>
    </message>
    <message>
        <source>Notional: $%1 (%2% of acct)</source>
        <translation>名义价值: $%1 (账户的 %2%)</translation>
    </message>
    <message>
        <source>Trade Plan</source>
        <translation>交易计划</translation>
    </message>
    <message>
        <source>commit before you click Buy</source>
        <translation>点击买入前先承诺</translation>
    </message>
    <message>
        <source>What invalidates this thesis? Where are you wrong?</source>
        <translation>什么会使这个论点失效? 你会在哪里出错?</translation>
    </message>
    <message>
        <source>Committed plans</source>
        <translation>已承诺的计划</translation>
    </message>
    <message>
        <source>R-ratio: %1 : 1</source>
        <translation>R 比率: %1 : 1</translation>
    </message>
    <message>
        <source>$ risk: $%1</source>
        <translation>$ 风险: $%1</translation>
    </message>
    <message>
        <source>Risk %: %1%</source>
        <translation>风险 %: %1%</translation>
    </message>
    <message>
        <source>Expected R: &lt;b style=&apos;color:%1&apos;&gt;%2&lt;/b&gt;  (p&amp;#770;=%3%, %4 R reward / 1 R risk)</source>
        <translation>期望 R: &lt;b style=&apos;color:%1&apos;&gt;%2&lt;/b&gt;  (p&amp;#770;=%3%，%4 R 回报 / 1 R 风险)</translation>
    </message>
    <message>
        <source>Score: %1</source>
        <translation>评分: %1</translation>
    </message>
    <message>
        <source>Order refused — a symbol and a quantity of at least 1 are needed</source>
        <translation>订单被拒绝 — 需要品种以及至少为 1 的数量</translation>
    </message>
    <message>
        <source>Order refused — order %1 on %2 is unknown (it may be working at the broker). Settle it </source>
        <translation>订单被拒绝 — %2 上的订单 %1 状态未知 (可能在经纪商处挂着)。请先处理 </translation>
    </message>
    <message>
        <source>%1 refused by the risk limits</source>
        <translation>%1 被风险限额拒绝</translation>
    </message>
    <message>
        <source>Broker session offline — order not sent</source>
        <translation>经纪商会话离线 — 订单未发送</translation>
    </message>
    <message>
        <source>The order could not be recorded — nothing was sent</source>
        <translation>订单无法记录 — 未发送任何内容</translation>
    </message>
    <message>
        <source>Order refused by the order rules (code %1)</source>
        <translation>订单被订单规则拒绝 (代码 %1)</translation>
    </message>
    <message>
        <source>Order refused — %1</source>
        <translation>订单被拒绝 — %1</translation>
    </message>
    <message>
        <source>Cancel requested for %1 — order not found</source>
        <translation>已请求撤销 %1 — 未找到订单</translation>
    </message>
    <message>
        <source>Cancel rejected for %1 — order already complete</source>
        <translation>撤销 %1 被拒绝 — 订单已完成</translation>
    </message>
    <message>
        <source>Broker session offline — cancel not sent</source>
        <translation>经纪商会话离线 — 撤单未发送</translation>
    </message>
    <message>
        <source>Broker connection unavailable, retry shortly</source>
        <translation>经纪商连接不可用，请稍后重试</translation>
    </message>
    <message>
        <source>Cancel rejected for %1 — order not found</source>
        <translation>撤销 %1 被拒绝 — 未找到订单</translation>
    </message>
    <message>
        <source>Cancel rejected for %1</source>
        <translation>撤销 %1 被拒绝</translation>
    </message>
    <message>
        <source>Cancel requested for %1</source>
        <translation>已请求撤销 %1</translation>
    </message>
    <message>
        <source>Modify requested for %1 — order not found</source>
        <translation>已请求修改 %1 — 未找到订单</translation>
    </message>
    <message>
        <source>Modify rejected for %1 — order already complete</source>
        <translation>修改 %1 被拒绝 — 订单已完成</translation>
    </message>
    <message>
        <source>Modify rejected for %1 — a market order has no price to move</source>
        <translation>修改 %1 被拒绝 — 市价单没有可移动的价格</translation>
    </message>
    <message>
        <source>Modify rejected for %1 — the new price must be above 0</source>
        <translation>修改 %1 被拒绝 — 新价格必须大于 0</translation>
    </message>
    <message>
        <source>Modify rejected for %1 — its time in force was not recorded; cancel it and enter it again</source>
        <translation>修改 %1 被拒绝 — 其有效期未记录；请撤销后重新下单</translation>
    </message>
    <message>
        <source>Broker session offline — modify not sent</source>
        <translation>经纪商会话离线 — 修改未发送</translation>
    </message>
    <message>
        <source>Modify rejected for %1 (code %2)</source>
        <translation>修改 %1 被拒绝 (代码 %2)</translation>
    </message>
    <message>
        <source>Modify rejected for %1 — %2</source>
        <translation>修改 %1 被拒绝 — %2</translation>
    </message>
    <message>
        <source>Modify requested for %1</source>
        <translation>已请求修改 %1</translation>
    </message>
    <message>
        <source>A fill on order %1 could not be written to the journal. Check the position on the broker&apos;s own </source>
        <translation>订单 %1 的一笔成交无法写入日志。请在经纪商自己的 </translation>
    </message>
    <message>
        <source>Your broker used execution id %1 for a fill on order %2 (%3 %4 @ %5), but the same id was already </source>
        <translation>你的经纪商对订单 %2 (%3 %4 @ %5) 的一笔成交使用了执行 ID %1，但该 ID 已 </translation>
    </message>
    <message>
        <source>The broker %1 a fill (%2) on order %3 that I had not booked; nothing was reversed. Check the </source>
        <translation>经纪商%1了订单 %3 上一笔我未记账的成交 (%2)；未撤回任何内容。请检查 </translation>
    </message>
    <message>
        <source>corrected</source>
        <translation>更正</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>A fill correction on order %1 could not be written. Check the position on the broker&apos;s own screen.</source>
        <translation>订单 %1 的成交更正无法写入。请在经纪商自己的界面上检查持仓。</translation>
    </message>
    <message>
        <source>Your broker reported order %1 in a state I do not know (%2). I no longer show it as working — check </source>
        <translation>你的经纪商报告订单 %1 处于我不认识的状态 (%2)。我不再将其显示为挂单 — 请检查 </translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>未给出原因</translation>
    </message>
    <message>
        <source>Your broker refused a %1 for order %2 that I do not know (%3). Check your orders on the broker&apos;s own </source>
        <translation>你的经纪商拒绝了对我不认识的订单 %2 的%1 (%3)。请在经纪商自己的 </translation>
    </message>
    <message>
        <source>change</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Your broker refused to change order %1 (%2). The original order is unchanged and STILL </source>
        <translation>你的经纪商拒绝修改订单 %1 (%2)。原订单未变，仍然 </translation>
    </message>
    <message>
        <source>Your broker refused to cancel order %1 (%2). The order is STILL WORKING at the broker.</source>
        <translation>你的经纪商拒绝撤销订单 %1 (%2)。该订单仍在经纪商处挂着。</translation>
    </message>
    <message>
        <source>Your broker refused the %1 of order %2 (%3); the order is %4.</source>
        <translation>你的经纪商拒绝了订单 %2 的%1 (%3)；该订单%4。</translation>
    </message>
    <message>
        <source>Order %1 is not unknown — nothing to settle</source>
        <translation>订单 %1 并非未知状态 — 无需处理</translation>
    </message>
    <message>
        <source>Order %1 settled</source>
        <translation>订单 %1 已处理</translation>
    </message>
    <message>
        <source>These orders were sent before the terminal stopped and nothing has answered them since: %1. I don&apos;t </source>
        <translation>这些订单在终端停止前已发送，此后一直没有回应: %1。我不 </translation>
    </message>
    <message>
        <source>Cancelled %1 working broker order(s) that would have added risk. Protective exits were left alone.</source>
        <translation>已撤销 %1 个会增加风险的经纪商挂单。保护性离场单未动。</translation>
    </message>
    <message>
        <source>New session — trading unlocked. Every ladder starts SAFE; arm deliberately.</source>
        <translation>新时段 — 交易已解锁。每个阶梯都从安全状态开始；请审慎启用。</translation>
    </message>
    <message>
        <source>%1 refused — daily loss limit hit. Exits, cancels and F2 flatten stay available; trading unlocks at </source>
        <translation>%1 被拒绝 — 已触及每日亏损限额。离场、撤单和 F2 平仓仍可用；交易解锁于 </translation>
    </message>
    <message>
        <source>Order of %1 refused — max order size is %2 (Settings → Risk).</source>
        <translation>%1 的订单被拒绝 — 最大订单规模为 %2 (设置 → 风险)。</translation>
    </message>
    <message>
        <source>Position would reach %1 %2 — max position is %3 (Settings → Risk).</source>
        <translation>持仓将达到 %1 %2 — 最大持仓为 %3 (设置 → 风险)。</translation>
    </message>
    <message>
        <source>%1FILL  %2 %3 %4 @ %5</source>
        <translation>%1成交  %2 %3 %4 @ %5</translation>
    </message>
    <message>
        <source>Live broker online — market %1 %2 %3 NOT sent: route it from Order Entry or the DOM ladder</source>
        <translation>实盘经纪商在线 — 市价 %1 %2 %3 未发送: 请从下单面板或 DOM 阶梯发送</translation>
    </message>
    <message>
        <source>%1 is an option leg with no live chain feed — close it from Strategy Builder</source>
        <translation>%1 是无实时期权链数据的期权腿 — 请从策略构建器平仓</translation>
    </message>
    <message>
        <source>Market %1 %2 %3 submitted — fills on the next tape print</source>
        <translation>市价 %1 %2 %3 已提交 — 在下一笔成交时成交</translation>
    </message>
    <message>
        <source>No paper position backs %1 — nothing sent</source>
        <translation>没有模拟持仓支撑 %1 — 未发送任何内容</translation>
    </message>
    <message>
        <source>%1 close already working — waiting for tape</source>
        <translation>%1 平仓单已在执行 — 等待行情</translation>
    </message>
    <message>
        <source>REVERSE</source>
        <translation>反手</translation>
    </message>
    <message>
        <source>(reverse leg NOT sent — live broker online)</source>
        <translation>(反手腿未发送 — 实盘经纪商在线)</translation>
    </message>
    <message>
        <source>Scale %1: %2 %3 of %4 %5 submitted — fills confirm on tape%6</source>
        <translation>分批 %1: 已提交 %4 %5 中的 %2 %3 — 成交以行情确认%6</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(无)</translation>
    </message>
    <message>
        <source>The order and its FIX preview appear here after Place Order.</source>
        <translation>点击 下单 后，订单及其 FIX 预览会显示在这里。</translation>
    </message>
    <message>
        <source>LIVE ROUTING UNAVAILABLE</source>
        <translation>实盘路由不可用</translation>
    </message>
    <message>
        <source>EDGE · %1 %2 · %3</source>
        <translation>优势 · %1 %2 · %3</translation>
    </message>
    <message>
        <source>Portfolio PnL: %1</source>
        <translation>组合盈亏: %1</translation>
    </message>
    <message>
        <source>Last tick: %1   |   Ticks: %2</source>
        <translation>最新 tick: %1   |   Ticks: %2</translation>
    </message>
    <message>
        <source>Last tick: --   |   Ticks: 0</source>
        <translation>最新 tick: --   |   Ticks: 0</translation>
    </message>
    <message>
        <source>Order NOT sent — the attached broker route cannot carry a bracket; nothing was </source>
        <translation>订单未发送 — 附加的经纪商路由无法承载括号单；未 </translation>
    </message>
    <message>
        <source>Order submitted: %1</source>
        <translation>订单已提交: %1</translation>
    </message>
    <message>
        <source>Rename &quot;%1&quot;…</source>
        <translation>重命名 &quot;%1&quot;…</translation>
    </message>
    <message>
        <source>Delete &quot;%1&quot;</source>
        <translation>删除 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>移除 %1</translation>
    </message>
    <message>
        <source>%1 rows  ·  %2 working  ·  %3 filled  ·  %4 cancelled</source>
        <translation>%1 行  ·  %2 挂单  ·  %3 已成交  ·  %4 已撤销</translation>
    </message>
    <message>
        <source>awaiting session status…</source>
        <translation>等待时段状态…</translation>
    </message>
    <message>
        <source>NEXT SESSION CHANGE</source>
        <translation>下次时段变化</translation>
    </message>
    <message>
        <source>UNTIL %1</source>
        <translation>直到 %1</translation>
    </message>
    <message>
        <source>Only show prints of at least this size (contracts). 0 = show every print.</source>
        <translation>仅显示至少达到此规模的成交 (合约数)。0 = 显示所有成交。</translation>
    </message>
    <message>
        <source>Time &amp; Sales - %1</source>
        <translation>成交明细 (Time &amp; Sales) - %1</translation>
    </message>
    <message>
        <source>Show all</source>
        <translation>显示全部</translation>
    </message>
    <message>
        <source>Time (%1)</source>
        <translation>时间 (%1)</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>价格</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>as of %1</source>
        <translation>截至 %1</translation>
    </message>
    <message>
        <source>Qty</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Avg Price</source>
        <translation>均价</translation>
    </message>
    <message>
        <source>PnL</source>
        <translation>盈亏</translation>
    </message>
    <message>
        <source>PnL %</source>
        <translation>盈亏 %</translation>
    </message>
    <message>
        <source>GAMMA BY EXPIRY</source>
        <translation>按到期日的 GAMMA</translation>
    </message>
    <message>
        <source>of the chain&apos;s gamma sits in %1</source>
        <translation>期权链的 gamma 位于 %1</translation>
    </message>
    <message>
        <source>EACH EXPIRY&apos;S OWN BOOK</source>
        <translation>各到期日自身账簿</translation>
    </message>
    <message>
        <source>Each expiry read on its own with the chart&apos;s wall rules. Option data is delayed 15 minutes; net </source>
        <translation>每个到期日按图表的墙位规则单独解读。期权数据延迟 15 分钟；净 </translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>已断开。</translation>
    </message>
    <message>
        <source>U1234567 (live) / DU123456 (paper)</source>
        <translation>U1234567 (实盘) / DU123456 (模拟)</translation>
    </message>
    <message>
        <source>PAPER ACCOUNT</source>
        <translation>模拟账户</translation>
    </message>
    <message>
        <source>LIVE ACCOUNT</source>
        <translation>实盘账户</translation>
    </message>
    <message>
        <source>e.g. XCME:ES.Z25,XCME:NQ.Z25 (max 10)</source>
        <translation>例如 XCME:ES.Z25,XCME:NQ.Z25 (最多 10 个)</translation>
    </message>
    <message>
        <source>EA path copied: %1</source>
        <translation>EA 路径已复制: %1</translation>
    </message>
    <message>
        <source>e.g. 001-001-1234567-001 — blank auto-resolves</source>
        <translation>例如 001-001-1234567-001 — 留空自动解析</translation>
    </message>
    <message>
        <source>e.g. SPY, AAPL, /ES</source>
        <translation>例如 SPY, AAPL, /ES</translation>
    </message>
    <message>
        <source>wss://order-plant.example.invalid:443</source>
        <translation>wss://order-plant.example.invalid:443</translation>
    </message>
    <message>
        <source>OFFLINE</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>RECONNECTING</source>
        <translation>正在重新连接</translation>
    </message>
    <message>
        <source>Keychain store failed — %1</source>
        <translation>钥匙串存储失败 — %1</translation>
    </message>
    <message>
        <source>Credentials stored in your OS keychain.</source>
        <translation>凭据已存储在系统钥匙串中。</translation>
    </message>
    <message>
        <source>The OS keychain refused the credentials (%1): kept for this session only — you will be </source>
        <translation>系统钥匙串拒绝了凭据 (%1): 仅在本会话中保留 — 你将 </translation>
    </message>
    <message>
        <source>Cannot save: username required</source>
        <translation>无法保存: 需要用户名</translation>
    </message>
    <message>
        <source>Cannot save: API key + secret required</source>
        <translation>无法保存: 需要 API Key + Secret</translation>
    </message>
    <message>
        <source>Cannot save: OKX requires a passphrase</source>
        <translation>无法保存: OKX 需要密码短语</translation>
    </message>
    <message>
        <source>Cannot save: port must be 1024-65535</source>
        <translation>无法保存: 端口必须为 1024-65535</translation>
    </message>
    <message>
        <source>Cannot save: Generate a token first</source>
        <translation>无法保存: 请先生成令牌</translation>
    </message>
    <message>
        <source>Cannot save: Personal Access Token required</source>
        <translation>无法保存: 需要个人访问令牌</translation>
    </message>
    <message>
        <source>Cannot save: the password would cross the network in clear text — tick Use TLS for </source>
        <translation>无法保存: 密码将以明文在网络上传输 — 请勾选 使用 TLS </translation>
    </message>
    <message>
        <source>Save failed: </source>
        <translation>保存失败: </translation>
    </message>
    <message>
        <source>Cannot save: login + password required</source>
        <translation>无法保存: 需要登录名 + 密码</translation>
    </message>
    <message>
        <source>Cannot connect: account ID required</source>
        <translation>无法连接: 需要账户 ID</translation>
    </message>
    <message>
        <source>Connect failed — %1</source>
        <translation>连接失败 — %1</translation>
    </message>
    <message>
        <source>Invalid timezone &quot;%1&quot; — use an IANA name like %2</source>
        <translation>无效时区 &quot;%1&quot; — 请使用 IANA 名称，例如 %2</translation>
    </message>
    <message>
        <source>HISTORICAL BAR BACKFILL</source>
        <translation>历史K线回补</translation>
    </message>
    <message>
        <source>Receiving — %1 bars</source>
        <translation>正在接收 — %1 根K线</translation>
    </message>
    <message>
        <source>Complete — %1 bars</source>
        <translation>完成 — %1 根K线</translation>
    </message>
    <message>
        <source>Request error</source>
        <translation>请求错误</translation>
    </message>
    <message>
        <source>e.g. ESM6</source>
        <translation>例如 ESM6</translation>
    </message>
    <message>
        <source>History bar / complete / error events stream here after Request Bars.</source>
        <translation>点击 请求K线 后，历史K线 / 完成 / 错误事件会显示在这里。</translation>
    </message>
    <message>
        <source>No broker session configured</source>
        <translation>未配置经纪商会话</translation>
    </message>
    <message>
        <source>Symbol is required</source>
        <translation>需要品种</translation>
    </message>
    <message>
        <source>Requested — awaiting bars</source>
        <translation>已请求 — 等待K线</translation>
    </message>
    <message>
        <source>Request failed: %1</source>
        <translation>请求失败: %1</translation>
    </message>
    <message>
        <source>Market depth connect failed — %1</source>
        <translation>市场深度连接失败 — %1</translation>
    </message>
    <message>
        <source>MetaTrader bridge listening on 127.0.0.1:%1 — start the EA in your terminal</source>
        <translation>MetaTrader 桥接正在监听 127.0.0.1:%1 — 请在你的终端中启动 EA</translation>
    </message>
    <message>
        <source>MetaTrader bridge: couldn&apos;t bind 127.0.0.1:%1 (port in use?)</source>
        <translation>MetaTrader 桥接: 无法绑定 127.0.0.1:%1 (端口被占用?)</translation>
    </message>
    <message>
        <source>Broker configuration saved — reconnecting with new settings</source>
        <translation>经纪商配置已保存 — 正在以新设置重新连接</translation>
    </message>
    <message>
        <source>Market depth error — %1</source>
        <translation>市场深度错误 — %1</translation>
    </message>
    <message>
        <source>MetaTrader equity: %1 %2</source>
        <translation>MetaTrader 权益: %1 %2</translation>
    </message>
    <message>
        <source>OANDA NAV: %1 %2</source>
        <translation>OANDA NAV: %1 %2</translation>
    </message>
    <message>
        <source>Alpaca equity: %1 %2</source>
        <translation>Alpaca 权益: %1 %2</translation>
    </message>
    <message>
        <source>Ironbeam: no password or API key found in keychain</source>
        <translation>Ironbeam: 钥匙串中未找到密码或 API 密钥</translation>
    </message>
    <message>
        <source>IBKR connect failed — %1</source>
        <translation>IBKR 连接失败 — %1</translation>
    </message>
    <message>
        <source>Tastytrade: no password found in keychain</source>
        <translation>Tastytrade: 钥匙串中未找到密码</translation>
    </message>
    <message>
        <source>Options sign-in failed — %1</source>
        <translation>期权登录失败 — %1</translation>
    </message>
    <message>
        <source>OANDA: no token found in keychain</source>
        <translation>OANDA: 钥匙串中未找到令牌</translation>
    </message>
    <message>
        <source>Alpaca: no keys found in keychain</source>
        <translation>Alpaca: 钥匙串中未找到密钥</translation>
    </message>
    <message>
        <source>%1: no secret found in keychain</source>
        <translation>%1: 钥匙串中未找到密钥</translation>
    </message>
    <message>
        <source>Market depth disconnected</source>
        <translation>市场深度已断开</translation>
    </message>
    <message>
        <source>Risk %1%</source>
        <translation>风险 %1%</translation>
    </message>
    <message>
        <source>No geopolitical signal</source>
        <translation>无地缘政治信号</translation>
    </message>
    <message>
        <source>click → LOAD %1</source>
        <translation>点击 → 加载 %1</translation>
    </message>
    <message>
        <source>%1/%2 OPEN</source>
        <translation>%1/%2 开市</translation>
    </message>
    <message>
        <source>GLOBAL MACRO BRIEF</source>
        <translation>全球宏观简报</translation>
    </message>
    <message>
        <source>ETF %1 (loaded)</source>
        <translation>ETF %1 (已加载)</translation>
    </message>
    <message>
        <source>SIGNALS</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>RANKED · LIVE</source>
        <translation>排名 · 实时</translation>
    </message>
    <message>
        <source>Click a signal to load its instrument</source>
        <translation>点击信号以加载其品种</translation>
    </message>
    <message>
        <source>LIVE EDGE</source>
        <translation>实时优势</translation>
    </message>
    <message>
        <source>ALERT</source>
        <translation>预警</translation>
    </message>
    <message>
        <source>type a country or exchange…</source>
        <translation>输入国家或交易所…</translation>
    </message>
    <message>
        <source>Esc to close</source>
        <translation>Esc 关闭</translation>
    </message>
    <message>
        <source>no match</source>
        <translation>无匹配</translation>
    </message>
    <message>
        <source>M%1 quake near %2 fabs</source>
        <translation>M%1 地震，靠近 %2 晶圆厂</translation>
    </message>
    <message>
        <source>%1 geopolitical risk %2%</source>
        <translation>%1 地缘政治风险 %2%</translation>
    </message>
    <message>
        <source>Storm %1 near energy infra</source>
        <translation>风暴 %1 靠近能源设施</translation>
    </message>
    <message>
        <source>system</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>Geomagnetic storm Kp %1</source>
        <translation>地磁暴 Kp %1</translation>
    </message>
    <message>
        <source>(%1 hot)</source>
        <translation>(%1 个热点)</translation>
    </message>
    <message>
        <source>warming up</source>
        <translation>预热中</translation>
    </message>
    <message>
        <source>%1 quakes · max M%2%3</source>
        <translation>%1 次地震 · 最大 M%2%3</translation>
    </message>
    <message>
        <source>%1 near fabs</source>
        <translation>%1 靠近晶圆厂</translation>
    </message>
    <message>
        <source>quiet</source>
        <translation>平静</translation>
    </message>
    <message>
        <source>%1 active · max cat %2</source>
        <translation>%1 个活跃 · 最高 %2 级</translation>
    </message>
    <message>
        <source>NG $%1 · EU gas %2%</source>
        <translation>NG $%1 · 欧盟天然气 %2%</translation>
    </message>
    <message>
        <source>%1 vessels · %2 near chokepoints</source>
        <translation>%1 艘船 · %2 艘靠近咽喉要道</translation>
    </message>
    <message>
        <source>%1 jurisdictions · %2 comprehensive</source>
        <translation>%1 个司法管辖区 · %2 个全面制裁</translation>
    </message>
    <message>
        <source>%1 · futures positioning</source>
        <translation>%1 · 期货持仓</translation>
    </message>
    <message>
        <source>Net long %1% of open interest</source>
        <translation>净多头占未平仓量 %1%</translation>
    </message>
    <message>
        <source>Net short %1% of open interest</source>
        <translation>净空头占未平仓量 %1%</translation>
    </message>
    <message>
        <source>Tropical system</source>
        <translation>热带气旋</translation>
    </message>
    <message>
        <source>cat %1 · %2 kt</source>
        <translation>%1 级 · %2 节</translation>
    </message>
    <message>
        <source>%1 positioning net-long</source>
        <translation>%1 持仓净多</translation>
    </message>
    <message>
        <source>%1 positioning net-short</source>
        <translation>%1 持仓净空</translation>
    </message>
    <message>
        <source>%1% of open interest</source>
        <translation>未平仓量的 %1%</translation>
    </message>
    <message>
        <source>%1 geopolitical risk elevated</source>
        <translation>%1 地缘政治风险升高</translation>
    </message>
    <message>
        <source>geopolitical severity %1%%2</source>
        <translation>地缘政治严重程度 %1%%2</translation>
    </message>
    <message>
        <source>M%1 seismic near fab cluster</source>
        <translation>M%1 地震，靠近晶圆厂集群</translation>
    </message>
    <message>
        <source>%1 · supply-chain risk</source>
        <translation>%1 · 供应链风险</translation>
    </message>
    <message>
        <source>Storm %1 threatens energy infra</source>
        <translation>风暴 %1 威胁能源设施</translation>
    </message>
    <message>
        <source>refineries / LNG in track · crude+gas</source>
        <translation>航迹上的炼厂 / LNG · 原油+天然气</translation>
    </message>
    <message>
        <source>EU gas storage low</source>
        <translation>欧盟天然气库存偏低</translation>
    </message>
    <message>
        <source>%1% full · heating-season risk</source>
        <translation>%1% 已满 · 供暖季风险</translation>
    </message>
    <message>
        <source>Vessels massing at chokepoints</source>
        <translation>船只聚集在咽喉要道</translation>
    </message>
    <message>
        <source>%1 ships near 7 straits · freight</source>
        <translation>%1 艘船靠近 7 个海峡 · 货运</translation>
    </message>
    <message>
        <source>10Y yield %1%2bp over 5d</source>
        <translation>10Y 收益率 5 日 %1%2bp</translation>
    </message>
    <message>
        <source>duration repricing · Treasuries</source>
        <translation>久期重新定价 · 国债</translation>
    </message>
    <message>
        <source>grid / satellite / GPS stress</source>
        <translation>电网 / 卫星 / GPS 压力</translation>
    </message>
    <message>
        <source>Click Run to backtest the selected strategy.</source>
        <translation>点击运行以回测所选策略。</translation>
    </message>
    <message>
        <source>Fold</source>
        <translation>折</translation>
    </message>
    <message>
        <source>IS window</source>
        <translation>IS 窗口</translation>
    </message>
    <message>
        <source>Best slow</source>
        <translation>最佳慢线</translation>
    </message>
    <message>
        <source>IS ret %</source>
        <translation>IS 收益 %</translation>
    </message>
    <message>
        <source>OOS window</source>
        <translation>OOS 窗口</translation>
    </message>
    <message>
        <source>OOS ret %</source>
        <translation>OOS 收益 %</translation>
    </message>
    <message>
        <source>OOS trades</source>
        <translation>OOS 交易数</translation>
    </message>
    <message>
        <source>Walk-forward done: %1% total OUT-OF-SAMPLE across %2 folds (in-sample winners </source>
        <translation>滚动前推完成: %2 折共计样本外 %1% (样本内胜者 </translation>
    </message>
    <message>
        <source>Walk-forward: no out-of-sample fold completed — widen the date range, lower the </source>
        <translation>滚动前推: 没有完成任何样本外折 — 请扩大日期范围、降低 </translation>
    </message>
    <message>
        <source>Running %1 on the backtest runner. The result lands here when it returns.</source>
        <translation>正在回测运行器上运行 %1。结果返回后显示在这里。</translation>
    </message>
    <message>
        <source>Running on the backtest runner. The result lands here when it returns.</source>
        <translation>正在回测运行器上运行。结果返回后显示在这里。</translation>
    </message>
    <message>
        <source>The last backtest did not produce a result.

%1

Nothing is shown until a run returns real </source>
        <translation>上次回测未产生结果。

%1

在运行返回真实 </translation>
    </message>
    <message>
        <source>No backtest has been run in this session.

Open the Backtest panel, pick or write a strategy </source>
        <translation>本会话尚未运行回测。

打开回测面板，选择或编写策略 </translation>
    </message>
    <message>
        <source>Sweep: slow=%1 (%2/%3)…</source>
        <translation>扫描: 慢线=%1 (%2/%3)…</translation>
    </message>
    <message>
        <source>Slow period</source>
        <translation>慢线周期</translation>
    </message>
    <message>
        <source>Return %</source>
        <translation>收益 %</translation>
    </message>
    <message>
        <source>Sharpe</source>
        <translation>夏普</translation>
    </message>
    <message>
        <source>Trades</source>
        <translation>交易数</translation>
    </message>
    <message>
        <source>Win %</source>
        <translation>胜率 %</translation>
    </message>
    <message>
        <source>Max DD %</source>
        <translation>最大回撤 %</translation>
    </message>
    <message>
        <source>Sweep done: best slow=%1 → %2% return (%3 of %4 values ran). Curve shows the </source>
        <translation>扫描完成: 最佳慢线=%1 → %2% 收益 (%4 个值中运行了 %3 个)。曲线显示 </translation>
    </message>
    <message>
        <source>Sweep: all %1 values failed — try a lower timeframe or smaller periods (not </source>
        <translation>扫描: 全部 %1 个值失败 — 请尝试更低周期或更小周期数 (非 </translation>
    </message>
    <message>
        <source>Backtest</source>
        <translation>回测</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Sweep slow period</source>
        <translation>扫描慢线周期</translation>
    </message>
    <message>
        <source>Run the strategy once per slow-SMA value across the range and rank them by return, so you can see which </source>
        <translation>在范围内按每个慢速 SMA 值各运行一次策略并按收益排名，以便你看到哪个 </translation>
    </message>
    <message>
        <source>Walk-forward</source>
        <translation>滚动前推</translation>
    </message>
    <message>
        <source>Split the date range into folds; per fold pair, pick the best slow period on the in-sample window (the </source>
        <translation>将日期范围分成若干折；对每折，在样本内窗口上选出最佳慢线周期 (该 </translation>
    </message>
    <message>
        <source>Strategy (QuorvScript) — the editor is what runs. Changing template/symbol reloads it.</source>
        <translation>策略 (QuorvScript) — 编辑器中的内容就是运行的内容。更改模板/品种会重新加载。</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>Running backtest on real data…</source>
        <translation>正在用真实数据回测…</translation>
    </message>
    <message>
        <source>Done — %1 trades, %2% return. Real run on recorded data.</source>
        <translation>完成 — %1 笔交易，%2% 收益。基于录制数据的真实运行。</translation>
    </message>
    <message>
        <source>Metric</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>ATTENTION BUZZ - %1</source>
        <translation>关注热度 - %1</translation>
    </message>
    <message>
        <source>Awaiting attention data...</source>
        <translation>等待关注度数据...</translation>
    </message>
    <message>
        <source>No recent Form-4 activity for %1</source>
        <translation>%1 近期无 Form-4 活动</translation>
    </message>
    <message>
        <source>Form 4 · %1 buy / %2 sell filings in the 30d open-market window · % Stake = the </source>
        <translation>Form 4 · 30 日公开市场窗口内 %1 份买入 / %2 份卖出申报 · % 持股 = </translation>
    </message>
    <message>
        <source>No analyst coverage for %1</source>
        <translation>%1 无分析师覆盖</translation>
    </message>
    <message>
        <source>CONSENSUS — %1 analysts</source>
        <translation>一致预期 — %1 位分析师</translation>
    </message>
    <message>
        <source>thin bar = 3 months ago</source>
        <translation>细条 = 3 个月前</translation>
    </message>
    <message>
        <source>%1 · %2 Buy (%3 strong)</source>
        <translation>%1 · %2 买入 (%3 强烈)</translation>
    </message>
    <message>
        <source>%1 · %2 Hold</source>
        <translation>%1 · %2 持有</translation>
    </message>
    <message>
        <source>%1 · %2 Sell (%3 strong)</source>
        <translation>%1 · %2 卖出 (%3 强烈)</translation>
    </message>
    <message>
        <source>RECENT RATING CHANGES</source>
        <translation>近期评级变动</translation>
    </message>
    <message>
        <source>Analyst consensus + price targets · follows the active chart symbol</source>
        <translation>分析师一致预期 + 目标价 · 跟随当前图表品种</translation>
    </message>
    <message>
        <source>No 13F holdings found for %1</source>
        <translation>未找到 %1 的 13F 持仓</translation>
    </message>
    <message>
        <source>filings span %1–%2 (per-filer, mixed periods — not one snapshot)</source>
        <translation>申报跨越 %1–%2 (按申报人，期间混合 — 非同一快照)</translation>
    </message>
    <message>
        <source>+%1 new · +%2 added · -%3 reduced · %4 sold out</source>
        <translation>+%1 新建 · +%2 增持 · -%3 减持 · %4 清仓</translation>
    </message>
    <message>
        <source>NOT REPORTING</source>
        <translation>未报告</translation>
    </message>
    <message>
        <source>no prior</source>
        <translation>无前值</translation>
    </message>
    <message>
        <source>Fundamentals · follows the active chart symbol</source>
        <translation>基本面 · 跟随当前图表品种</translation>
    </message>
    <message>
        <source>10-K DIFF</source>
        <translation>10-K 对比</translation>
    </message>
    <message>
        <source>10-K DIFF · %1</source>
        <translation>10-K 对比 · %1</translation>
    </message>
    <message>
        <source>Select a symbol (links to the active chart group)</source>
        <translation>选择品种 (链接到当前图表组)</translation>
    </message>
    <message>
        <source>Risk factors are not in the %1 filing —
nothing to compare against</source>
        <translation>%1 申报中没有风险因素 —
无可比较内容</translation>
    </message>
    <message>
        <source>Risk factors are not in the %1 filing —
some filers incorporate them by reference</source>
        <translation>%1 申报中没有风险因素 —
部分申报人以引用方式纳入</translation>
    </message>
    <message>
        <source>Neither filing prints a risk-factors section —
commonly incorporated by reference</source>
        <translation>两份申报均未列出风险因素部分 —
通常以引用方式纳入</translation>
    </message>
    <message>
        <source>%1 is a futures contract — 10-Ks are filed by companies</source>
        <translation>%1 是期货合约 — 10-K 由公司申报</translation>
    </message>
    <message>
        <source>%1 has filed one 10-K — a year-over-year diff
needs two</source>
        <translation>%1 只申报过一份 10-K — 同比对比
需要两份</translation>
    </message>
    <message>
        <source>FY %1  →  FY %2</source>
        <translation>FY %1  →  FY %2</translation>
    </message>
    <message>
        <source>%1% of this section changed — the filer restructured it; read the split below with that </source>
        <translation>此部分 %1% 已更改 — 申报人重组了结构；请据此阅读下方拆分 </translation>
    </message>
    <message>
        <source>No paragraphs added or dropped — the wording moved, the disclosures did not.</source>
        <translation>未增删段落 — 措辞有变动，披露内容没有。</translation>
    </message>
    <message>
        <source>+%1 more</source>
        <translation>+%1 更多</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the capital-returns feed for %1</source>
        <translation>无法访问 %1 的资本回报数据</translation>
    </message>
    <message>
        <source>No dividends or buybacks reported for %1</source>
        <translation>%1 未报告股息或回购</translation>
    </message>
    <message>
        <source>MEDIAN</source>
        <translation>中位数</translation>
    </message>
    <message>
        <source>of %1 peers</source>
        <translation>%1 家同业中</translation>
    </message>
    <message>
        <source>Awaiting peer data...</source>
        <translation>等待同业数据...</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>公司</translation>
    </message>
    <message>
        <source>Revenue</source>
        <translation>营收</translation>
    </message>
    <message>
        <source>Gross %</source>
        <translation>毛利率 %</translation>
    </message>
    <message>
        <source>Growth %</source>
        <translation>增长 %</translation>
    </message>
    <message>
        <source>Cash conv</source>
        <translation>现金转化</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>As-filed SEC annuals - peers by the filer&apos;s own SIC code - a dash is a figure the filing </source>
        <translation>原始申报 SEC 年报 - 按申报人自身 SIC 代码的同业 - 短横表示申报中 </translation>
    </message>
    <message>
        <source>No buy and sell split in the bars of %1: no volume delta to show</source>
        <translation>%1 的K线中无买卖拆分: 没有成交量 delta 可显示</translation>
    </message>
    <message>
        <source>fib retracements · blue low · red high · magenta 50/61.8</source>
        <translation>斐波那契回撤 · 蓝色低点 · 红色高点 · 品红 50/61.8</translation>
    </message>
    <message>
        <source>ABSORPTION</source>
        <translation>吸收</translation>
    </message>
    <message>
        <source>Waiting for live T&amp;S on %1…</source>
        <translation>等待 %1 的实时 T&amp;S…</translation>
    </message>
    <message>
        <source>DIST %</source>
        <translation>距离 %</translation>
    </message>
    <message>
        <source>Awaiting bars for %1</source>
        <translation>等待 %1 的K线</translation>
    </message>
    <message>
        <source>Engine unavailable: the last bars of %1 are %2 s old</source>
        <translation>引擎不可用: %1 的最新K线已有 %2 s</translation>
    </message>
    <message>
        <source>No pivots in the lookback window.</source>
        <translation>回看窗口内无枢轴点。</translation>
    </message>
    <message>
        <source>LOW</source>
        <translation>低</translation>
    </message>
    <message>
        <source>DOUBLE TOP</source>
        <translation>双顶</translation>
    </message>
    <message>
        <source>DOUBLE BOTTOM</source>
        <translation>双底</translation>
    </message>
    <message>
        <source>BARS AGO</source>
        <translation>K线前</translation>
    </message>
    <message>
        <source>REGULATORY WIRE</source>
        <translation>监管快讯</translation>
    </message>
    <message>
        <source>Agency</source>
        <translation>机构</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>BANK STRESS MONITOR</source>
        <translation>银行压力监视器</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>倒闭</translation>
    </message>
    <message>
        <source>Bank · Location</source>
        <translation>银行 · 地点</translation>
    </message>
    <message>
        <source>Assets</source>
        <translation>资产</translation>
    </message>
    <message>
        <source>DIF Cost</source>
        <translation>DIF 成本</translation>
    </message>
    <message>
        <source>Resolution cost to the Deposit Insurance Fund</source>
        <translation>存款保险基金的处置成本</translation>
    </message>
    <message>
        <source>AVG BTC</source>
        <translation>平均投标倍数</translation>
    </message>
    <message>
        <source>Awaiting Treasury auction data…</source>
        <translation>等待国债拍卖数据…</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the reverse-repo feed</source>
        <translation>无法访问逆回购数据</translation>
    </message>
    <message>
        <source>Awaiting overnight RRP data</source>
        <translation>等待隔夜 RRP 数据</translation>
    </message>
    <message>
        <source>ACCEPTED · LAST %1 OPS</source>
        <translation>接受 · 最近 %1 次操作</translation>
    </message>
    <message>
        <source>drained from ~$2.3T peak</source>
        <translation>较 ~$2.3T 峰值已流出</translation>
    </message>
    <message>
        <source>GAP TO TARGET - VS %1% TARGET</source>
        <translation>距目标差距 - VS %1% 目标</translation>
    </message>
    <message>
        <source>GAP TO TARGET - YoY %1% VS %2% TARGET</source>
        <translation>距目标差距 - 同比 %1% VS %2% 目标</translation>
    </message>
    <message>
        <source>below target</source>
        <translation>低于目标</translation>
    </message>
    <message>
        <source>above target</source>
        <translation>高于目标</translation>
    </message>
    <message>
        <source>UNINSURED DEPOSITS</source>
        <translation>未保险存款</translation>
    </message>
    <message>
        <source>avg of the largest banks · the run-risk share · quarterly</source>
        <translation>最大银行平均 · 挤兑风险占比 · 季度</translation>
    </message>
    <message>
        <source>Awaiting Treasury curves...</source>
        <translation>等待国债曲线...</translation>
    </message>
    <message>
        <source>nominal minus real = breakeven inflation%1</source>
        <translation>名义减实际 = 盈亏平衡通胀%1</translation>
    </message>
    <message>
        <source>%1× demand</source>
        <translation>%1× 需求</translation>
    </message>
    <message>
        <source>par redeemed · latest operation %1</source>
        <translation>赎回面值 · 最近操作 %1</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>MATURITY</source>
        <translation>期限</translation>
    </message>
    <message>
        <source>OFFER</source>
        <translation>报价</translation>
    </message>
    <message>
        <source>REDEEM</source>
        <translation>赎回</translation>
    </message>
    <message>
        <source>RATIO</source>
        <translation>比率</translation>
    </message>
    <message>
        <source>TREASURY YIELD CURVE</source>
        <translation>美国国债收益率曲线</translation>
    </message>
    <message>
        <source>%1 YIELD CURVE</source>
        <translation>%1 收益率曲线</translation>
    </message>
    <message>
        <source>IMPLIED FORWARD</source>
        <translation>隐含远期</translation>
    </message>
    <message>
        <source>%1 CHANGE, BASIS POINTS - CLICK THE PANE TO SWITCH</source>
        <translation>%1 变化，基点 - 点击窗格切换</translation>
    </message>
    <message>
        <source>Awaiting Treasury data...</source>
        <translation>等待国债数据...</translation>
    </message>
    <message>
        <source>TOTAL DEBT</source>
        <translation>债务总额</translation>
    </message>
    <message>
        <source>TGA CASH ($B)</source>
        <translation>TGA 现金 ($B)</translation>
    </message>
    <message>
        <source>AVG RATE %</source>
        <translation>平均利率 %</translation>
    </message>
    <message>
        <source>Held by public</source>
        <translation>公众持有</translation>
    </message>
    <message>
        <source>Intragovernmental</source>
        <translation>政府内部持有</translation>
    </message>
    <message>
        <source>Awaiting funding data...</source>
        <translation>等待融资数据...</translation>
    </message>
    <message>
        <source>Rate</source>
        <translation>利率</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>1st - 99th band</source>
        <translation>1st - 99th 区间</translation>
    </message>
    <message>
        <source>Tri-party GC repo</source>
        <translation>三方 GC 回购</translation>
    </message>
    <message>
        <source>1st-99th = funding-stress band  *  SOMA as-of %1</source>
        <translation>1st-99th = 融资压力区间  *  SOMA 截至 %1</translation>
    </message>
    <message>
        <source>CDS ACTIVITY MONITOR</source>
        <translation>CDS 活动监视器</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>参考实体</translation>
    </message>
    <message>
        <source>Notional</source>
        <translation>名义金额</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>DTCC credit SDR · %1 · notionals reporting-capped (+)</source>
        <translation>DTCC 信用 SDR · %1 · 名义金额有报告上限 (+)</translation>
    </message>
    <message>
        <source>FINANCIAL STRESS</source>
        <translation>金融压力</translation>
    </message>
    <message>
        <source>composite z-score · + = stress, − = calm</source>
        <translation>综合 z-score · + = 压力，− = 平静</translation>
    </message>
    <message>
        <source>30-day history</source>
        <translation>30 日历史</translation>
    </message>
    <message>
        <source>Sub-indices</source>
        <translation>子指数</translation>
    </message>
    <message>
        <source>composite financial-stress indices · %1</source>
        <translation>综合金融压力指数 · %1</translation>
    </message>
    <message>
        <source>total US public debt · monthly</source>
        <translation>美国公共债务总额 · 月度</translation>
    </message>
    <message>
        <source>MARKETABLE</source>
        <translation>可交易</translation>
    </message>
    <message>
        <source>BILL SHARE</source>
        <translation>国库券占比</translation>
    </message>
    <message>
        <source>Fed balance sheet $%1T loaded — but TGA / RRP unavailable; net liquidity needs all three.</source>
        <translation>已加载美联储资产负债表 $%1T — 但 TGA / RRP 不可用；净流动性需要三者齐全。</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the net-liquidity feed</source>
        <translation>无法访问净流动性数据</translation>
    </message>
    <message>
        <source>Awaiting Fed balance-sheet / TGA / RRP data…</source>
        <translation>等待美联储资产负债表 / TGA / RRP 数据…</translation>
    </message>
    <message>
        <source>%1 / wk</source>
        <translation>%1 / 周</translation>
    </message>
    <message>
        <source>Fed balance sheet − Treasury account − reverse repo</source>
        <translation>美联储资产负债表 − 财政部账户 − 逆回购</translation>
    </message>
    <message>
        <source>TREND · LAST %1 WEEKS</source>
        <translation>趋势 · 最近 %1 周</translation>
    </message>
    <message>
        <source>weekly%1 · blue = adds liquidity / red = drains</source>
        <translation>每周%1 · 蓝色 = 增加流动性 / 红色 = 抽走</translation>
    </message>
    <message>
        <source>adds</source>
        <translation>增加</translation>
    </message>
    <message>
        <source>drains</source>
        <translation>抽走</translation>
    </message>
    <message>
        <source>USD outstanding to foreign central banks</source>
        <translation>对外国央行的美元未偿余额</translation>
    </message>
    <message>
        <source>OUTSTANDING</source>
        <translation>未偿余额</translation>
    </message>
    <message>
        <source>TERM · RATE</source>
        <translation>期限 · 利率</translation>
    </message>
    <message>
        <source>LATEST %1</source>
        <translation>最新 %1</translation>
    </message>
    <message>
        <source>NO VINTAGE</source>
        <translation>无数据版本</translation>
    </message>
    <message>
        <source>%1 OVERDUE</source>
        <translation>%1 逾期</translation>
    </message>
    <message>
        <source>%1 DOWN</source>
        <translation>%1 下降</translation>
    </message>
    <message>
        <source>Δ PRIOR</source>
        <translation>Δ 前值</translation>
    </message>
    <message>
        <source>vs AVG</source>
        <translation>vs 均值</translation>
    </message>
    <message>
        <source>vs %1</source>
        <translation>vs %1</translation>
    </message>
    <message>
        <source>AS OF</source>
        <translation>截至</translation>
    </message>
    <message>
        <source>AVG</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>%1 series · %2</source>
        <translation>%1 个序列 · %2</translation>
    </message>
    <message>
        <source>%1 of %2 sitting at a %3 extreme</source>
        <translation>%2 中有 %1 个处于 %3 极值</translation>
    </message>
    <message>
        <source>hover a row for its detail</source>
        <translation>悬停行查看详情</translation>
    </message>
    <message>
        <source>showing %1/%2</source>
        <translation>显示 %1/%2</translation>
    </message>
    <message>
        <source>Δ vs prior print</source>
        <translation>Δ vs 前值</translation>
    </message>
    <message>
        <source>1M/3M/6M vs the print nearest that date, pp = points</source>
        <translation>1M/3M/6M vs 最接近该日期的数值，pp = 百分点</translation>
    </message>
    <message>
        <source>low/high = trailing</source>
        <translation>低/高 = 滚动</translation>
    </message>
    <message>
        <source>low/high = %1 range</source>
        <translation>低/高 = %1 区间</translation>
    </message>
    <message>
        <source>%R = position in that range</source>
        <translation>%R = 在该区间中的位置</translation>
    </message>
    <message>
        <source>fetched %1</source>
        <translation>获取于 %1</translation>
    </message>
    <message>
        <source>showing %1 of %2 prints</source>
        <translation>显示 %2 个数值中的 %1 个</translation>
    </message>
    <message>
        <source>exchange stamp %1</source>
        <translation>交易所时间戳 %1</translation>
    </message>
    <message>
        <source>by %1</source>
        <translation>按 %1</translation>
    </message>
    <message>
        <source>top %1 of %2</source>
        <translation>%2 中前 %1</translation>
    </message>
    <message>
        <source>No prices for %1 yet</source>
        <translation>%1 暂无价格</translation>
    </message>
    <message>
        <source>%1 · %2 of %3 shown · click a name to follow it · right-click to edit MY LIST · V for rows · type </source>
        <translation>%1 · 显示 %3 中的 %2 · 点击名称跟随 · 右键编辑 我的列表 · V 切换行 · 输入 </translation>
    </message>
    <message>
        <source>%1 · sorted by %2 · %3 shown of %4 · click a name to follow it · right-click to edit MY </source>
        <translation>%1 · 按 %2 排序 · 显示 %4 中的 %3 · 点击名称跟随 · 右键编辑 我的 </translation>
    </message>
    <message>
        <source>filter &quot;%1&quot; — showing %2 of %3 · Esc clears</source>
        <translation>过滤 &quot;%1&quot; — 显示 %3 中的 %2 · Esc 清除</translation>
    </message>
    <message>
        <source>not found: %1</source>
        <translation>未找到: %1</translation>
    </message>
    <message>
        <source>Following %1</source>
        <translation>正在跟随 %1</translation>
    </message>
    <message>
        <source>Follow %1</source>
        <translation>跟随 %1</translation>
    </message>
    <message>
        <source>Remove %1 from MY LIST</source>
        <translation>从 我的列表 中移除 %1</translation>
    </message>
    <message>
        <source>Add %1 to MY LIST</source>
        <translation>将 %1 添加到 我的列表</translation>
    </message>
    <message>
        <source>Copy ticker</source>
        <translation>复制代码</translation>
    </message>
    <message>
        <source>Removed from MY LIST</source>
        <translation>已从 我的列表 中移除</translation>
    </message>
    <message>
        <source>Added to MY LIST</source>
        <translation>已添加到 我的列表</translation>
    </message>
    <message>
        <source>Copied %1</source>
        <translation>已复制 %1</translation>
    </message>
    <message>
        <source>Awaiting…</source>
        <translation>等待中…</translation>
    </message>
    <message>
        <source>TRIALS HALTED</source>
        <translation>试验暂停</translation>
    </message>
    <message>
        <source>terminated / suspended · last 30 days · %1 mid/late-phase</source>
        <translation>终止 / 暂停 · 最近 30 天 · %1 个中/后期</translation>
    </message>
    <message>
        <source>TERMINATED</source>
        <translation>已终止</translation>
    </message>
    <message>
        <source>SUSPENDED</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Gap %</source>
        <translation>跳空 %</translation>
    </message>
    <message>
        <source>Chg %</source>
        <translation>涨跌 %</translation>
    </message>
    <message>
        <source>Sym</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>Sector</source>
        <translation>板块</translation>
    </message>
    <message>
        <source>Awaiting filings…</source>
        <translation>等待申报…</translation>
    </message>
    <message>
        <source>CATALYST FEED</source>
        <translation>催化剂资讯</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>TRADING HALTS</source>
        <translation>交易暂停</translation>
    </message>
    <message>
        <source>Halted</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Loading the session tape…</source>
        <translation>正在加载时段行情…</translation>
    </message>
    <message>
        <source>No session tape — %1</source>
        <translation>无时段行情 — %1</translation>
    </message>
    <message>
        <source>session speed</source>
        <translation>时段速度</translation>
    </message>
    <message>
        <source>accelerated %1x — not market pace</source>
        <translation>加速 %1x — 非市场节奏</translation>
    </message>
    <message>
        <source>%1 of %2 sessions</source>
        <translation>%2 个时段中的 %1 个</translation>
    </message>
    <message>
        <source>FILTER %1</source>
        <translation>过滤 %1</translation>
    </message>
    <message>
        <source>No name on this board starts with %1 — Esc clears</source>
        <translation>此看板上没有以 %1 开头的名称 — Esc 清除</translation>
    </message>
    <message>
        <source>Sector Heatmap</source>
        <translation>板块热力图</translation>
    </message>
    <message>
        <source>Avg %1 sectors</source>
        <translation>平均 %1 个板块</translation>
    </message>
    <message>
        <source>GLOBAL MACRO MONITOR</source>
        <translation>全球宏观监视器</translation>
    </message>
    <message>
        <source>LAST</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>CHG</source>
        <translation>涨跌</translation>
    </message>
    <message>
        <source>%CHG</source>
        <translation>涨跌%</translation>
    </message>
    <message>
        <source>DAY LO</source>
        <translation>日低</translation>
    </message>
    <message>
        <source>DAY HI</source>
        <translation>日高</translation>
    </message>
    <message>
        <source>PENNY SCANNER · &lt;$10 MOMENTUM</source>
        <translation>低价股扫描器 · &lt;$10 动量</translation>
    </message>
    <message>
        <source>Near real-time · penny/sub-$10 · Float amber &lt;20M (squeeze-prone) · RVOL amber &gt;=3x </source>
        <translation>近实时 · 低价/低于 $10 · 流通盘琥珀色 &lt;20M (易逼空) · RVOL 琥珀色 &gt;=3x </translation>
    </message>
    <message>
        <source>CORPORATE ACTIONS</source>
        <translation>公司行动</translation>
    </message>
    <message>
        <source>The watchlist quote feed carries no sector, so this filter is unavailable while scanning it.</source>
        <translation>自选列表报价源不含板块信息，因此扫描它时此过滤器不可用。</translation>
    </message>
    <message>
        <source>Top movers</source>
        <translation>涨跌幅榜</translation>
    </message>
    <message>
        <source>My watchlist</source>
        <translation>我的自选列表</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>任意</translation>
    </message>
    <message>
        <source>Toast + alert cue when a symbol newly matches every condition on a live refresh. </source>
        <translation>当品种在实时刷新中新满足所有条件时弹出提示 + 预警音。 </translation>
    </message>
    <message>
        <source>STALE — %1</source>
        <translation>过期 — %1</translation>
    </message>
    <message>
        <source>watchlist is empty — add symbols in Watchlist</source>
        <translation>自选列表为空 — 在自选列表中添加品种</translation>
    </message>
    <message>
        <source>STALE — bad json</source>
        <translation>过期 — json 错误</translation>
    </message>
    <message>
        <source>no movers in this reply</source>
        <translation>此回复中无异动股</translation>
    </message>
    <message>
        <source>STALE — quote feed error</source>
        <translation>过期 — 报价源错误</translation>
    </message>
    <message>
        <source>no quotes for these symbols</source>
        <translation>这些品种无报价</translation>
    </message>
    <message>
        <source>%1 HIT</source>
        <translation>%1 命中</translation>
    </message>
    <message>
        <source>Chg%</source>
        <translation>涨跌%</translation>
    </message>
    <message>
        <source>Gap%</source>
        <translation>跳空%</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>Vol</source>
        <translation>成交量</translation>
    </message>
    <message>
        <source>Remove this condition</source>
        <translation>移除此条件</translation>
    </message>
    <message>
        <source>FDA CATALYST RAIL</source>
        <translation>FDA 催化剂轨道</translation>
    </message>
    <message>
        <source>%1 drug actions</source>
        <translation>%1 项药品审批</translation>
    </message>
    <message>
        <source>%1 recalls</source>
        <translation>%1 项召回</translation>
    </message>
    <message>
        <source>Company / Firm</source>
        <translation>公司 / 企业</translation>
    </message>
    <message>
        <source>Drug actions + recalls · NEW DRUG / NEW INDICATION = catalysts · firm name as filed (no </source>
        <translation>药品审批 + 召回 · 新药 / 新适应症 = 催化剂 · 企业名称以申报为准 (无 </translation>
    </message>
    <message>
        <source>MARKET BREADTH · NEW HIGHS / NEW LOWS</source>
        <translation>市场宽度 · 新高 / 新低</translation>
    </message>
    <message>
        <source>52-WK PROXIMITY</source>
        <translation>52 周接近度</translation>
    </message>
    <message>
        <source>NEW LOWS</source>
        <translation>新低</translation>
    </message>
    <message>
        <source>NEW HIGHS</source>
        <translation>新高</translation>
    </message>
    <message>
        <source>SECTOR ROTATION  ·  NH−NL  ·  click → sector ETF</source>
        <translation>板块轮动  ·  NH−NL  ·  点击 → 板块 ETF</translation>
    </message>
    <message>
        <source>— none —</source>
        <translation>— 无 —</translation>
    </message>
    <message>
        <source>IPO / M&amp;A PIPELINE</source>
        <translation>IPO / M&amp;A 管道</translation>
    </message>
    <message>
        <source>Awaiting sector data...</source>
        <translation>等待板块数据...</translation>
    </message>
    <message>
        <source>REGIME: %1</source>
        <translation>状态: %1</translation>
    </message>
    <message>
        <source>INDEX %1</source>
        <translation>指数 %1</translation>
    </message>
    <message>
        <source>SECTOR</source>
        <translation>板块</translation>
    </message>
    <message>
        <source>sorted by 1D% - heat scaled per column - C cyclical / D defensive - click row to chart</source>
        <translation>按 1D% 排序 - 按列缩放热度 - C 周期性 / D 防御性 - 点击行绘图</translation>
    </message>
    <message>
        <source>gain</source>
        <translation>上涨</translation>
    </message>
    <message>
        <source>loss</source>
        <translation>下跌</translation>
    </message>
    <message>
        <source>INTEL SCREEN</source>
        <translation>情报筛选</translation>
    </message>
    <message>
        <source>INTEL SCREEN — %1</source>
        <translation>情报筛选 — %1</translation>
    </message>
    <message>
        <source>The screen feed is unreachable — it retries on its own; the rest of your desk keeps working.</source>
        <translation>筛选数据源无法访问 — 会自动重试；工作台其他部分照常运行。</translation>
    </message>
    <message>
        <source>The screen builds after the close (17:25) — tonight&apos;s read lands here.</source>
        <translation>筛选在收盘后 (17:25) 构建 — 今晚的结果会显示在这里。</translation>
    </message>
    <message>
        <source>THIS WK</source>
        <translation>本周</translation>
    </message>
    <message>
        <source>real-time zonal LBMP · $/MWh</source>
        <translation>实时分区 LBMP · $/MWh</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>Cong</source>
        <translation>阻塞</translation>
    </message>
    <message>
        <source>Loss</source>
        <translation>损耗</translation>
    </message>
    <message>
        <source>Real-time zonal grid prices · NYISO + CAISO</source>
        <translation>实时分区电网价格 · NYISO + CAISO</translation>
    </message>
    <message>
        <source>CORRELATION MATRIX - %1</source>
        <translation>相关性矩阵 - %1</translation>
    </message>
    <message>
        <source>+1 together</source>
        <translation>+1 同向</translation>
    </message>
    <message>
        <source>OKX USDT perps · total OI</source>
        <translation>OKX USDT 永续 · 总 OI</translation>
    </message>
    <message>
        <source>Perp</source>
        <translation>永续</translation>
    </message>
    <message>
        <source>OI (USD)</source>
        <translation>OI (USD)</translation>
    </message>
    <message>
        <source>OI (coin)</source>
        <translation>OI (币)</translation>
    </message>
    <message>
        <source>OKX perpetuals · open interest = leverage in the system</source>
        <translation>OKX 永续合约 · 未平仓量 = 系统中的杠杆</translation>
    </message>
    <message>
        <source>All headlines</source>
        <translation>所有头条</translation>
    </message>
    <message>
        <source>Mentions workspace symbol</source>
        <translation>提及工作区品种</translation>
    </message>
    <message>
        <source>%1 · %2 entries · %3 unread</source>
        <translation>%1 · %2 条 · %3 条未读</translation>
    </message>
    <message>
        <source>I read this weaker than the index ladder.</source>
        <translation>我认为这比指数阶梯弱。</translation>
    </message>
    <message>
        <source>No %1 option rows in the venue&apos;s reply</source>
        <translation>交易场所回复中无 %1 期权行</translation>
    </message>
    <message>
        <source>No %1 row carries a mark IV
(nothing to price a gamma leg with)</source>
        <translation>没有 %1 行带有标记 IV
(无法为 gamma 腿定价)</translation>
    </message>
    <message>
        <source>No live %1 expiry in this book
(all settled, or the dates would not read)</source>
        <translation>此账簿中无 %1 的实时到期
(全部已结算，或日期无法读取)</translation>
    </message>
    <message>
        <source>No %1 strike within ±30% of the front forward carries open interest
(nothing to </source>
        <translation>前端远期 ±30% 范围内无 %1 行权价有未平仓量
(无可 </translation>
    </message>
    <message>
        <source>Awaiting %1 book…</source>
        <translation>等待 %1 账簿…</translation>
    </message>
    <message>
        <source>%1 FWD %2</source>
        <translation>%1 远期 %2</translation>
    </message>
    <message>
        <source>net γ %1</source>
        <translation>净 γ %1</translation>
    </message>
    <message>
        <source>+γ MAJ</source>
        <translation>+γ 主要</translation>
    </message>
    <message>
        <source>−γ MAJ</source>
        <translation>−γ 主要</translation>
    </message>
    <message>
        <source>ZERO γ</source>
        <translation>零 γ</translation>
    </message>
    <message>
        <source>long γ</source>
        <translation>多 γ</translation>
    </message>
    <message>
        <source>short γ</source>
        <translation>空 γ</translation>
    </message>
    <message>
        <source>showing %1 of %2 strikes</source>
        <translation>显示 %2 个行权价中的 %1 个</translation>
    </message>
    <message>
        <source>%1 strikes</source>
        <translation>%1 个行权价</translation>
    </message>
    <message>
        <source>Panel too short for the ladder — make it taller</source>
        <translation>面板太矮，放不下阶梯 — 请调高</translation>
    </message>
    <message>
        <source>Strike</source>
        <translation>行权价</translation>
    </message>
    <message>
        <source>Net γ</source>
        <translation>净 γ</translation>
    </message>
    <message>
        <source>%1 at-the-money IV term structure</source>
        <translation>%1 平值 IV 期限结构</translation>
    </message>
    <message>
        <source>Expiry</source>
        <translation>到期</translation>
    </message>
    <message>
        <source>ATM IV</source>
        <translation>ATM IV</translation>
    </message>
    <message>
        <source>tail risk</source>
        <translation>尾部风险</translation>
    </message>
    <message>
        <source>CBOE volatility indices · %1</source>
        <translation>CBOE 波动率指数 · %1</translation>
    </message>
    <message>
        <source>No complex mapped for %1</source>
        <translation>%1 未映射相关板块</translation>
    </message>
    <message>
        <source>builds after ~30 min of shared 1m history</source>
        <translation>需约 30 分钟共享 1m 历史后构建</translation>
    </message>
    <message>
        <source>Δ% prev close · REL vs %1 · R% in day range · RVOL vs 3m avg · r 2h / </source>
        <translation>Δ% 较昨收 · 相对 %1 · R% 日内区间位置 · RVOL 较 3m 均值 · r 2h / </translation>
    </message>
    <message>
        <source>CURRENCY STRENGTH%1</source>
        <translation>货币强弱%1</translation>
    </message>
    <message>
        <source>No FX feed - %1</source>
        <translation>无外汇数据 - %1</translation>
    </message>
    <message>
        <source>WEAK  &lt;  &gt;  STRONG</source>
        <translation>弱  &lt;  &gt;  强</translation>
    </message>
    <message>
        <source>mean cross-rate change normalised to +/-100</source>
        <translation>平均交叉汇率变化，归一化到 +/-100</translation>
    </message>
    <message>
        <source>FX MATRIX - G8 CROSS STRENGTH</source>
        <translation>外汇矩阵 - G8 交叉强弱</translation>
    </message>
    <message>
        <source>FX MATRIX - G8 CROSS STRENGTH  -  %1</source>
        <translation>外汇矩阵 - G8 交叉强弱  -  %1</translation>
    </message>
    <message>
        <source>base stronger</source>
        <translation>基础货币更强</translation>
    </message>
    <message>
        <source>base weaker</source>
        <translation>基础货币更弱</translation>
    </message>
    <message>
        <source>Subindex</source>
        <translation>子指数</translation>
    </message>
    <message>
        <source>5Y %ile</source>
        <translation>5Y 百分位</translation>
    </message>
    <message>
        <source>Coin</source>
        <translation>币种</translation>
    </message>
    <message>
        <source>Deviation</source>
        <translation>偏离</translation>
    </message>
    <message>
        <source>24h Range</source>
        <translation>24h 区间</translation>
    </message>
    <message>
        <source>Blue &lt;10bps · Amber &lt;50bps · Red ≥50bps · by mkt cap</source>
        <translation>蓝色 &lt;10bps · 琥珀色 &lt;50bps · 红色 ≥50bps · 按市值</translation>
    </message>
    <message>
        <source>Indicator</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>~%1 forecasters%2</source>
        <translation>~%1 位预测者%2</translation>
    </message>
    <message>
        <source>CAP UTIL</source>
        <translation>产能利用</translation>
    </message>
    <message>
        <source>OUTPUT YoY · LAST %1 MONTHS</source>
        <translation>产出同比 · 最近 %1 个月</translation>
    </message>
    <message>
        <source>monthly · output expanding/contracting · cap-util slack below ~78%1</source>
        <translation>月度 · 产出扩张/收缩 · 产能利用率低于 ~78%1 为宽松</translation>
    </message>
    <message>
        <source>Chokepoint</source>
        <translation>咽喉要道</translation>
    </message>
    <message>
        <source>Transits</source>
        <translation>通行量</translation>
    </message>
    <message>
        <source>vs 7d</source>
        <translation>vs 7d</translation>
    </message>
    <message>
        <source>Cap DWT</source>
        <translation>运力 DWT</translation>
    </message>
    <message>
        <source>Cargo mix  tanker / box / bulk</source>
        <translation>货物构成  油轮 / 集装箱 / 散货</translation>
    </message>
    <message>
        <source>below norm</source>
        <translation>低于常态</translation>
    </message>
    <message>
        <source>above norm</source>
        <translation>高于常态</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the confidence feed</source>
        <translation>无法访问信心数据</translation>
    </message>
    <message>
        <source>GLOBAL BUSINESS CONFIDENCE</source>
        <translation>全球企业信心</translation>
    </message>
    <message>
        <source>business &amp; consumer confidence · 100 = long-run trend</source>
        <translation>企业 &amp; 消费者信心 · 100 = 长期趋势</translation>
    </message>
    <message>
        <source>V/U RATIO · LAST %1 MONTHS</source>
        <translation>V/U 比率 · 最近 %1 个月</translation>
    </message>
    <message>
        <source>monthly · V/U &gt; 1 tight (blue) / &lt; 1 slack (red)%1</source>
        <translation>月度 · V/U &gt; 1 紧张 (蓝) / &lt; 1 宽松 (红)%1</translation>
    </message>
    <message>
        <source>EMPLOY EXP</source>
        <translation>就业预期</translation>
    </message>
    <message>
        <source>SALES UNC</source>
        <translation>销售不确定性</translation>
    </message>
    <message>
        <source>SALES EXPECTATION · LAST %1 MONTHS</source>
        <translation>销售预期 · 最近 %1 个月</translation>
    </message>
    <message>
        <source>monthly · expectations (blue/red) · uncertainty amber%1</source>
        <translation>月度 · 预期 (蓝/红) · 不确定性 琥珀色%1</translation>
    </message>
    <message>
        <source>Loan Type</source>
        <translation>贷款类型</translation>
    </message>
    <message>
        <source>QoQ</source>
        <translation>环比</translation>
    </message>
    <message>
        <source>YoY</source>
        <translation>同比</translation>
    </message>
    <message>
        <source>ALL-LOANS DELINQUENCY · LAST %1 QTRS</source>
        <translation>全部贷款违约率 · 最近 %1 个季度</translation>
    </message>
    <message>
        <source>ECON SURPRISE</source>
        <translation>经济意外</translation>
    </message>
    <message>
        <source>Awaiting releases…</source>
        <translation>等待数据发布…</translation>
    </message>
    <message>
        <source>aggregate surprise z · + = beat (hot), − = miss</source>
        <translation>汇总意外 z · + = 超预期 (偏热)，− = 不及预期</translation>
    </message>
    <message>
        <source>Release</source>
        <translation>发布</translation>
    </message>
    <message>
        <source>Actual</source>
        <translation>实际</translation>
    </message>
    <message>
        <source>Exp</source>
        <translation>预期</translation>
    </message>
    <message>
        <source>actual vs trailing-mean expectation</source>
        <translation>实际 vs 滚动均值预期</translation>
    </message>
    <message>
        <source>top beat %1</source>
        <translation>最大超预期 %1</translation>
    </message>
    <message>
        <source>REAL PCE</source>
        <translation>实际 PCE</translation>
    </message>
    <message>
        <source>RETAIL YoY · LAST %1 MONTHS</source>
        <translation>零售同比 · 最近 %1 个月</translation>
    </message>
    <message>
        <source>WoW</source>
        <translation>周环比</translation>
    </message>
    <message>
        <source>4-WK AVG</source>
        <translation>4 周均值</translation>
    </message>
    <message>
        <source>CONTINUING</source>
        <translation>续请</translation>
    </message>
    <message>
        <source>CONT WoW</source>
        <translation>续请周环比</translation>
    </message>
    <message>
        <source>INITIAL CLAIMS · LAST %1 WEEKS</source>
        <translation>初请失业金 · 最近 %1 周</translation>
    </message>
    <message>
        <source>weekly · rising = labor softening%1</source>
        <translation>每周 · 上升 = 劳动力市场走软%1</translation>
    </message>
    <message>
        <source>rising</source>
        <translation>上升</translation>
    </message>
    <message>
        <source>falling</source>
        <translation>下降</translation>
    </message>
    <message>
        <source>ACCELERATING</source>
        <translation>加速</translation>
    </message>
    <message>
        <source>PRIOR ACTUAL</source>
        <translation>前值</translation>
    </message>
    <message>
        <source>NOWCAST · LAST %1 QUARTERS</source>
        <translation>即时预测 · 最近 %1 个季度</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>国家</translation>
    </message>
    <message>
        <source>GDP%</source>
        <translation>GDP%</translation>
    </message>
    <message>
        <source>CPI%</source>
        <translation>CPI%</translation>
    </message>
    <message>
        <source>Unemp%</source>
        <translation>失业率%</translation>
    </message>
    <message>
        <source>Mb/d</source>
        <translation>Mb/d</translation>
    </message>
    <message>
        <source>implied petroleum demand · weekly</source>
        <translation>隐含石油需求 · 每周</translation>
    </message>
    <message>
        <source>TOTAL DEMAND · LAST %1 WEEKS</source>
        <translation>总需求 · 最近 %1 周</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>类别</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>LEADING INDICATORS</source>
        <translation>领先指标</translation>
    </message>
    <message>
        <source>MoM</source>
        <translation>环比</translation>
    </message>
    <message>
        <source>CLI · 100 = trend · %1</source>
        <translation>CLI · 100 = 趋势 · %1</translation>
    </message>
    <message>
        <source>Unemp</source>
        <translation>失业率</translation>
    </message>
    <message>
        <source>3M ANN</source>
        <translation>3M 年化</translation>
    </message>
    <message>
        <source>M2 YoY GROWTH · LAST %1 MONTHS</source>
        <translation>M2 同比增长 · 最近 %1 个月</translation>
    </message>
    <message>
        <source>RECESSION &lt;</source>
        <translation>衰退 &lt;</translation>
    </message>
    <message>
        <source>ACTIVITY · LAST %1 MONTHS</source>
        <translation>活动 · 最近 %1 个月</translation>
    </message>
    <message>
        <source>+%1 more…</source>
        <translation>+%1 更多…</translation>
    </message>
    <message>
        <source>REG SHO STATUS</source>
        <translation>REG SHO 状态</translation>
    </message>
    <message>
        <source>No threshold / SSR names today</source>
        <translation>今日无门槛 / SSR 名单</translation>
    </message>
    <message>
        <source>THRESHOLD · forced buy-in</source>
        <translation>门槛 · 强制买入</translation>
    </message>
    <message>
        <source>SSR · Rule 201 uptick</source>
        <translation>SSR · Rule 201 提价规则</translation>
    </message>
    <message>
        <source>PCR Vol</source>
        <translation>PCR 成交量</translation>
    </message>
    <message>
        <source>PCR OI</source>
        <translation>PCR OI</translation>
    </message>
    <message>
        <source>Put Vol</source>
        <translation>看跌成交量</translation>
    </message>
    <message>
        <source>Call Vol</source>
        <translation>看涨成交量</translation>
    </message>
    <message>
        <source>MM Net</source>
        <translation>MM 净额</translation>
    </message>
    <message>
        <source>ΔWoW</source>
        <translation>Δ周环比</translation>
    </message>
    <message>
        <source>%Rank</source>
        <translation>%Rank</translation>
    </message>
    <message>
        <source>Producer Net</source>
        <translation>生产商净额</translation>
    </message>
    <message>
        <source>COT · %1 · %Rank = 5y percentile (heat = low→crowded)</source>
        <translation>COT · %1 · %Rank = 5y 百分位 (热度 = 低→拥挤)</translation>
    </message>
    <message>
        <source>Short%</source>
        <translation>卖空%</translation>
    </message>
    <message>
        <source>ShortVol</source>
        <translation>卖空量</translation>
    </message>
    <message>
        <source>TotVol</source>
        <translation>总成交量</translation>
    </message>
    <message>
        <source>Exmpt%</source>
        <translation>豁免%</translation>
    </message>
    <message>
        <source>rising short</source>
        <translation>卖空上升</translation>
    </message>
    <message>
        <source>SHORT INTEREST — SQUEEZE RISK</source>
        <translation>空头持仓 — 逼空风险</translation>
    </message>
    <message>
        <source>Awaiting short-interest data…</source>
        <translation>等待空头持仓数据…</translation>
    </message>
    <message>
        <source>Short% Float</source>
        <translation>空头占流通%</translation>
    </message>
    <message>
        <source>Days-to-Cover</source>
        <translation>回补天数</translation>
    </message>
    <message>
        <source>Shorts</source>
        <translation>空头</translation>
    </message>
    <message>
        <source>Top float-short: %1  ·  Top days-to-cover: %2</source>
        <translation>流通盘空头占比最高: %1  ·  回补天数最长: %2</translation>
    </message>
    <message>
        <source>Fails</source>
        <translation>交收失败</translation>
    </message>
    <message>
        <source>$Fails</source>
        <translation>$交收失败</translation>
    </message>
    <message>
        <source>FAIL-PILE PROFILE</source>
        <translation>交收失败堆积概况</translation>
    </message>
    <message>
        <source>fails-to-deliver - %1 - click to chart</source>
        <translation>交收失败 - %1 - 点击绘图</translation>
    </message>
    <message>
        <source>sticky 5d+</source>
        <translation>粘性 5d+</translation>
    </message>
    <message>
        <source>the industry classification on the registrant&apos;s</source>
        <translation>注册人自身 SEC 申报中的</translation>
    </message>
    <message>
        <source>own SEC filings</source>
        <translation>行业分类</translation>
    </message>
    <message>
        <source>inc. %1</source>
        <translation>注册地 %1</translation>
    </message>
    <message>
        <source>State of incorporation: %1</source>
        <translation>注册州: %1</translation>
    </message>
    <message>
        <source>Where the parent entity is chartered — not</source>
        <translation>母公司注册地 — 而非</translation>
    </message>
    <message>
        <source>where it operates. SEC submissions record.</source>
        <translation>运营地。SEC 申报记录。</translation>
    </message>
    <message>
        <source>hq %1</source>
        <translation>总部 %1</translation>
    </message>
    <message>
        <source>Business address on file with the SEC:</source>
        <translation>SEC 存档的营业地址:</translation>
    </message>
    <message>
        <source>was %1</source>
        <translation>曾用名 %1</translation>
    </message>
    <message>
        <source>Former registrant names on EDGAR:</source>
        <translation>EDGAR 上的注册人曾用名:</translation>
    </message>
    <message>
        <source>%1 of %2 filers match · %3 · click a row to walk the desk to it</source>
        <translation>%2 家申报人中 %1 家匹配 · %3 · 点击一行将工作台切换过去</translation>
    </message>
    <message>
        <source>COMPANY</source>
        <translation>公司</translation>
    </message>
    <message>
        <source>NEW 5%+ STAKES</source>
        <translation>新增 5%+ 持股</translation>
    </message>
    <message>
        <source>activist 13D filings · last 21 days · %1 total</source>
        <translation>激进投资者 13D 申报 · 最近 21 天 · 共 %1 份</translation>
    </message>
    <message>
        <source>%1 ▸ ENTITY</source>
        <translation>%1 ▸ 实体</translation>
    </message>
    <message>
        <source>%1 has no SEC filings — pick a US-listed stock</source>
        <translation>%1 无 SEC 申报 — 请选择美国上市股票</translation>
    </message>
    <message>
        <source>Reading the filings…</source>
        <translation>正在读取申报…</translation>
    </message>
    <message>
        <source>Blueprint unavailable — %1</source>
        <translation>蓝图不可用 — %1</translation>
    </message>
    <message>
        <source>EX-21, latest 10-K</source>
        <translation>EX-21，最新 10-K</translation>
    </message>
    <message>
        <source>structure: %1 · holders: 13F-HR (top filers) · named-in-filing: 10-K text </source>
        <translation>结构: %1 · 持有人: 13F-HR (主要申报人) · 申报中点名: 10-K 文本 </translation>
    </message>
    <message>
        <source>adding</source>
        <translation>增持</translation>
    </message>
    <message>
        <source>trimming</source>
        <translation>减持</translation>
    </message>
    <message>
        <source>filed subsidiary of %1</source>
        <translation>%1 的申报子公司</translation>
    </message>
    <message>
        <source>inst %1%</source>
        <translation>机构 %1%</translation>
    </message>
    <message>
        <source>insiders %1%</source>
        <translation>内部人 %1%</translation>
    </message>
    <message>
        <source>%1 subsidiaries</source>
        <translation>%1 家子公司</translation>
    </message>
    <message>
        <source>No EX-21 subsidiary exhibit in the latest 10-K — structure ring unavailable</source>
        <translation>最新 10-K 中无 EX-21 子公司附件 — 结构环不可用</translation>
    </message>
    <message>
        <source>%1/%2 FEEDS</source>
        <translation>%1/%2 数据源</translation>
    </message>
    <message>
        <source>Scorecard unavailable — %1</source>
        <translation>评分卡不可用 — %1</translation>
    </message>
    <message>
        <source>%1 · %2 vs %3 · every test below prints the two figures behind it</source>
        <translation>%1 · %2 vs %3 · 下方每项检验列出其背后的两个数字</translation>
    </message>
    <message>
        <source>%1: %2 revenue · %3 free cash flow</source>
        <translation>%1: %2 营收 · %3 自由现金流</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the awards feed</source>
        <translation>无法访问授予数据</translation>
    </message>
    <message>
        <source>Awaiting awards…</source>
        <translation>等待授予数据…</translation>
    </message>
    <message>
        <source>trend</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the filings feed</source>
        <translation>无法访问申报数据</translation>
    </message>
    <message>
        <source>ΔMoM</source>
        <translation>Δ环比</translation>
    </message>
    <message>
        <source>FORECAST</source>
        <translation>预测</translation>
    </message>
    <message>
        <source>MA</source>
        <translation>MA</translation>
    </message>
    <message>
        <source>±1σ</source>
        <translation>±1σ</translation>
    </message>
    <message>
        <source>±σ forecast</source>
        <translation>±σ 预测</translation>
    </message>
    <message>
        <source>Chain snapshot warming up — the first surface lands within a minute</source>
        <translation>期权链快照预热中 — 首个曲面在一分钟内生成</translation>
    </message>
    <message>
        <source>Not enough quoted strikes to build a surface for %1</source>
        <translation>报价行权价不足，无法为 %1 构建曲面</translation>
    </message>
    <message>
        <source>%1d out</source>
        <translation>%1天后</translation>
    </message>
    <message>
        <source>spot %1</source>
        <translation>现价 %1</translation>
    </message>
    <message>
        <source>IV %1%–%2%  ·  %3 strikes near the money × %4 expiries%5</source>
        <translation>IV %1%–%2%  ·  %3 个近价行权价 × %4 个到期%5</translation>
    </message>
    <message>
        <source>Breadth</source>
        <translation>市场宽度</translation>
    </message>
    <message>
        <source>Arms %1 — %2 (%3 large caps, not the NYSE-wide index)</source>
        <translation>Arms %1 — %2 (%3 只大盘股，非 NYSE 全市场指数)</translation>
    </message>
    <message>
        <source>A/D flipped %1 — %2 adv / %3 decl of %4</source>
        <translation>A/D 翻转 %1 — %2 上涨 / %3 下跌，共 %4</translation>
    </message>
    <message>
        <source>positive</source>
        <translation>正</translation>
    </message>
    <message>
        <source>negative</source>
        <translation>负</translation>
    </message>
    <message>
        <source>THIN FETCH · %1 of %2</source>
        <translation>数据不足 · %2 中的 %1</translation>
    </message>
    <message>
        <source>Only %1 symbols priced — below the %2-symbol floor this panel prints a breadth number </source>
        <translation>仅 %1 个品种有报价 — 低于 %2 个品种的下限，此面板才会显示宽度数值 </translation>
    </message>
    <message>
        <source>Awaiting breadth data...</source>
        <translation>等待市场宽度数据...</translation>
    </message>
    <message>
        <source>BREADTH  ·  n=%1 US LARGE CAPS  ·  %2</source>
        <translation>市场宽度  ·  n=%1 只美国大盘股  ·  %2</translation>
    </message>
    <message>
        <source>Bias</source>
        <translation>偏向</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>研判</translation>
    </message>
    <message>
        <source>%1 adv / %2 decl</source>
        <translation>%1 上涨 / %2 下跌</translation>
    </message>
    <message>
        <source>(A/D) / (up/dn vol), n=%1</source>
        <translation>(A/D) / (上涨/下跌成交量)，n=%1</translation>
    </message>
    <message>
        <source>NOT SOURCED</source>
        <translation>无来源</translation>
    </message>
    <message>
        <source>NYSE TICK. It is an exchange-calculated uptick/downtick census over every NYSE issue, and no </source>
        <translation>NYSE TICK。它是交易所计算的、覆盖所有 NYSE 证券的上涨/下跌 tick 统计，且无 </translation>
    </message>
    <message>
        <source>Arms risk-on &lt;= %1, risk-off &gt;= %2 · derived from my equity screener universe, not </source>
        <translation>Arms 风险偏好 &lt;= %1，风险规避 &gt;= %2 · 源自我的股票筛选器范围，而非 </translation>
    </message>
    <message>
        <source>risk-on</source>
        <translation>风险偏好</translation>
    </message>
    <message>
        <source>risk-off</source>
        <translation>风险规避</translation>
    </message>
    <message>
        <source>Matches: %1 / %2</source>
        <translation>匹配: %1 / %2</translation>
    </message>
    <message>
        <source>e.g. FOMC, rate cut, NVDA</source>
        <translation>例如 FOMC, 降息, NVDA</translation>
    </message>
    <message>
        <source>Awaiting newswire…</source>
        <translation>等待新闻快讯…</translation>
    </message>
    <message>
        <source>%1 / %2 match</source>
        <translation>%1 / %2 匹配</translation>
    </message>
    <message>
        <source>Awaiting yield-curve data…</source>
        <translation>等待收益率曲线数据…</translation>
    </message>
    <message>
        <source>AGAINST / WITH</source>
        <translation>反向 / 同向</translation>
    </message>
    <message>
        <source>30D RHO, ROLLED BACK</source>
        <translation>30D RHO，滚动回溯</translation>
    </message>
    <message>
        <source>Awaiting feeds...</source>
        <translation>等待数据源...</translation>
    </message>
    <message>
        <source>TOP IDEAS TODAY</source>
        <translation>今日最佳思路</translation>
    </message>
    <message>
        <source>FEEDS STALE · %1 ideas ranked</source>
        <translation>数据源过期 · 已排名 %1 个思路</translation>
    </message>
    <message>
        <source>%1 ideas ranked</source>
        <translation>已排名 %1 个思路</translation>
    </message>
    <message>
        <source>No actionable signals right now. Scanners actively monitoring…</source>
        <translation>目前无可操作信号。扫描器正在持续监控…</translation>
    </message>
    <message>
        <source>Pulled from Stat-Arb scanner + Premarket + Earnings + Macro · Ranked by signal-strength score </source>
        <translation>来自统计套利扫描器 + 盘前 + 财报 + 宏观 · 按信号强度评分排名 </translation>
    </message>
    <message>
        <source>Preparing the desk...</source>
        <translation>正在准备工作台...</translation>
    </message>
    <message>
        <source>YDAY P&amp;L  %1</source>
        <translation>昨日 P&amp;L  %1</translation>
    </message>
    <message>
        <source>YDAY P&amp;L</source>
        <translation>昨日 P&amp;L</translation>
    </message>
    <message>
        <source>WORKING ORDERS</source>
        <translation>挂单</translation>
    </message>
    <message>
        <source>FOLLOWED+OPEN</source>
        <translation>跟随+持仓</translation>
    </message>
    <message>
        <source>ALERTS ARMED</source>
        <translation>已启用预警</translation>
    </message>
    <message>
        <source>EVENTS TODAY</source>
        <translation>今日事件</translation>
    </message>
    <message>
        <source>O/N RANGE (00Z-%1)</source>
        <translation>隔夜区间 (00Z-%1)</translation>
    </message>
    <message>
        <source>+%1 more symbols</source>
        <translation>+%1 个更多品种</translation>
    </message>
    <message>
        <source>BROKE</source>
        <translation>已突破</translation>
    </message>
    <message>
        <source>HELD</source>
        <translation>守住</translation>
    </message>
    <message>
        <source>tested</source>
        <translation>已测试</translation>
    </message>
    <message>
        <source>%1 test</source>
        <translation>%1 次测试</translation>
    </message>
    <message>
        <source>%1 tests</source>
        <translation>%1 次测试</translation>
    </message>
    <message>
        <source>%1t react</source>
        <translation>%1t 反应</translation>
    </message>
    <message>
        <source>retest</source>
        <translation>回测</translation>
    </message>
    <message>
        <source>partial cover</source>
        <translation>部分回补</translation>
    </message>
    <message>
        <source>+%1 more level</source>
        <translation>+%1 个更多价位</translation>
    </message>
    <message>
        <source>+%1 more levels</source>
        <translation>+%1 个更多价位</translation>
    </message>
    <message>
        <source>No market-moving releases today</source>
        <translation>今日无影响市场的数据发布</translation>
    </message>
    <message>
        <source>AHEAD</source>
        <translation>待发布</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>高</translation>
    </message>
    <message>
        <source>MED</source>
        <translation>中</translation>
    </message>
    <message>
        <source>%.2f pts</source>
        <translation>%.2f 点</translation>
    </message>
    <message>
        <source>TP/SL leg</source>
        <translation>TP/SL 腿</translation>
    </message>
    <message>
        <source>Awaiting fundamentals for %1...</source>
        <translation>等待 %1 的基本面...</translation>
    </message>
    <message>
        <source>LOADING</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>NO BARS</source>
        <translation>无K线</translation>
    </message>
    <message>
        <source>Awaiting session bars...</source>
        <translation>等待时段K线...</translation>
    </message>
    <message>
        <source>No session bars for this symbol yet - nothing has been ingested to group.</source>
        <translation>此品种暂无时段K线 - 尚未摄入任何可分组的数据。</translation>
    </message>
    <message>
        <source>Position Size</source>
        <translation>仓位规模</translation>
    </message>
    <message>
        <source>Lands this size in the order ticket quantity — nothing submits.</source>
        <translation>将此规模填入下单票数量 — 不会提交任何内容。</translation>
    </message>
    <message>
        <source>%1 ctr</source>
        <translation>%1 手</translation>
    </message>
    <message>
        <source>$%1 (%2 ticks × $%3)</source>
        <translation>$%1 (%2 ticks × $%3)</translation>
    </message>
    <message>
        <source>%1 pts (%2 ticks)</source>
        <translation>%1 点 (%2 ticks)</translation>
    </message>
    <message>
        <source>Waiting for data…</source>
        <translation>等待数据…</translation>
    </message>
    <message>
        <source>VOL PROFILE  %1</source>
        <translation>成交量分布  %1</translation>
    </message>
    <message>
        <source>REALISED - CLOSED TRADES</source>
        <translation>已实现 - 已平仓交易</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>等待中…</translation>
    </message>
    <message>
        <source>Bid</source>
        <translation>买价</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>卖价</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Notes for this symbol auto-save as you type.</source>
        <translation>此品种的笔记会在输入时自动保存。</translation>
    </message>
    <message>
        <source>Use this for trade plans, key levels narrative, post-trade review, anything </source>
        <translation>可用于交易计划、关键价位叙述、交易后复盘，任何 </translation>
    </message>
    <message>
        <source>Notes for: %1</source>
        <translation>笔记: %1</translation>
    </message>
    <message>
        <source>limit $%1</source>
        <translation>限额 $%1</translation>
    </message>
    <message>
        <source>%1 without stops excluded</source>
        <translation>已排除 %1 笔无止损交易</translation>
    </message>
    <message>
        <source>Tmrw</source>
        <translation>明日</translation>
    </message>
    <message>
        <source>Economic Calendar</source>
        <translation>经济日历</translation>
    </message>
    <message>
        <source>Fetching economic calendar…</source>
        <translation>正在获取经济日历…</translation>
    </message>
    <message>
        <source>No calendar data in this window</source>
        <translation>此时间窗口无日历数据</translation>
    </message>
    <message>
        <source>Economic calendar unavailable — %1</source>
        <translation>经济日历不可用 — %1</translation>
    </message>
    <message>
        <source>No releases scheduled</source>
        <translation>无计划发布</translation>
    </message>
    <message>
        <source>%1 SYMBOLS</source>
        <translation>%1 个品种</translation>
    </message>
    <message>
        <source>QUIET</source>
        <translation>平静</translation>
    </message>
    <message>
        <source>NO WATCHLIST SYMBOLS</source>
        <translation>无自选品种</translation>
    </message>
    <message>
        <source>AWAITING STATUS</source>
        <translation>等待状态</translation>
    </message>
    <message>
        <source>STALE — last known</source>
        <translation>过期 — 最后已知</translation>
    </message>
    <message>
        <source>EST — clock only</source>
        <translation>估计 — 仅时钟</translation>
    </message>
    <message>
        <source>ALERT FIRES</source>
        <translation>预警触发</translation>
    </message>
    <message>
        <source>NO FIRES THIS SESSION</source>
        <translation>本时段无触发</translation>
    </message>
    <message>
        <source>ALERTS PANEL CLOSED —
OPEN IT TO ARM</source>
        <translation>预警面板已关闭 —
打开以启用</translation>
    </message>
    <message>
        <source>Choose sound manifest</source>
        <translation>选择声音清单</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Import sound pack</source>
        <translation>导入声音包</translation>
    </message>
    <message>
        <source>%1 proposed mapping(s). Missing/undecodable files are rejected automatically; uncheck </source>
        <translation>%1 个建议映射。缺失/无法解码的文件会自动拒绝；取消勾选 </translation>
    </message>
    <message>
        <source>library root — choose your sound-pack folder</source>
        <translation>资料库根目录 — 选择你的声音包文件夹</translation>
    </message>
    <message>
        <source>search…</source>
        <translation>搜索…</translation>
    </message>
    <message>
        <source>Play the selected library file (loudness-normalized, master volume applies)</source>
        <translation>播放所选资料库文件 (响度归一化，应用主音量)</translation>
    </message>
    <message>
        <source>Stop everything playing right now — auditions included. A double-clicked 6-minute bed </source>
        <translation>立即停止所有正在播放的声音 — 包括试听。双击的 6 分钟背景音 </translation>
    </message>
    <message>
        <source>Assign the selected file to the event selected on the right</source>
        <translation>将所选文件分配给右侧所选事件</translation>
    </message>
    <message>
        <source>Play the selected event&apos;s CURRENT cue</source>
        <translation>播放所选事件的当前提示音</translation>
    </message>
    <message>
        <source>Play the library file selected on the left — A/B against the current cue</source>
        <translation>播放左侧所选的资料库文件 — 与当前提示音 A/B 对比</translation>
    </message>
    <message>
        <source>Clear the selected event&apos;s assignment (back to folder/hosted/built-in)</source>
        <translation>清除所选事件的分配 (恢复为文件夹/托管/内置)</translation>
    </message>
    <message>
        <source>Recompute the selected event&apos;s loudness makeup gain (decode + RMS — no playback)</source>
        <translation>重新计算所选事件的响度补偿增益 (解码 + RMS — 不播放)</translation>
    </message>
    <message>
        <source>Load the bundled sound manifest and stage every proposed mapping for bulk accept</source>
        <translation>加载内置声音清单并暂存所有建议映射以便批量接受</translation>
    </message>
    <message>
        <source>Audition is the only thing that makes noise here — and only when you click it.</source>
        <translation>这里只有试听会发出声音 — 而且只在你点击时。</translation>
    </message>
    <message>
        <source>Sound library root</source>
        <translation>声音资料库根目录</translation>
    </message>
    <message>
        <source>Panel help</source>
        <translation>面板帮助</translation>
    </message>
    <message>
        <source>A guided explanation for this panel is coming soon.</source>
        <translation>此面板的引导说明即将推出。</translation>
    </message>
    <message>
        <source>no voice</source>
        <translation>无语音</translation>
    </message>
    <message>
        <source>The ship is reading this aloud.</source>
        <translation>飞船正在朗读。</translation>
    </message>
    <message>
        <source>The ship&apos;s voice is off here (%1), so this is not read aloud.</source>
        <translation>飞船的语音在此处关闭 (%1)，因此不朗读。</translation>
    </message>
    <message>
        <source>⚠ The trap:</source>
        <translation>⚠ 陷阱:</translation>
    </message>
    <message>
        <source>Time ET</source>
        <translation>时间 ET</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>喊单</translation>
    </message>
    <message>
        <source>Veylor Call-outs</source>
        <translation>Veylor 喊单</translation>
    </message>
    <message>
        <source>Click a call to point the charts at that moment.</source>
        <translation>点击一条喊单，将图表定位到那个时刻。</translation>
    </message>
    <message>
        <source>NOTHING CALLED YET THIS SESSION</source>
        <translation>本时段尚无喊单</translation>
    </message>
    <message>
        <source>1 call</source>
        <translation>1 条喊单</translation>
    </message>
    <message>
        <source>%1 calls</source>
        <translation>%1 条喊单</translation>
    </message>
    <message>
        <source>Click to talk: click once, speak a command, click again to stop. Or hold the </source>
        <translation>点击说话: 点击一次，说出命令，再次点击停止。或按住 </translation>
    </message>
    <message>
        <source>Voice assistant model ready.</source>
        <translation>语音助手模型已就绪。</translation>
    </message>
    <message>
        <source>● close: that panel isn&apos;t open</source>
        <translation>● 关闭: 该面板未打开</translation>
    </message>
    <message>
        <source>Downloading voice assistant model... %1%</source>
        <translation>正在下载语音助手模型... %1%</translation>
    </message>
    <message>
        <source>Voice ready - click Talk and speak.</source>
        <translation>语音就绪 - 点击对话并说话。</translation>
    </message>
    <message>
        <source>Speak a command...</source>
        <translation>说出命令...</translation>
    </message>
    <message>
        <source>Launch sound (808 power-on)</source>
        <translation>启动音效 (808 开机)</translation>
    </message>
    <message>
        <source>Full boot theater (multi-stage)</source>
        <translation>完整启动特效 (多阶段)</translation>
    </message>
    <message>
        <source>Squawk callouts</source>
        <translation>播报喊单</translation>
    </message>
    <message>
        <source>Ravoziv notifications</source>
        <translation>Ravoziv 通知</translation>
    </message>
    <message>
        <source>Open Sound Lab…</source>
        <translation>打开声音实验室…</translation>
    </message>
    <message>
        <source>Ambient bed ON — gain rides the tape rate</source>
        <translation>环境背景音开启 — 增益随行情速率变化</translation>
    </message>
    <message>
        <source>Ambient bed ARMED — silent until you assign a bed in the Sound Lab, </source>
        <translation>环境背景音已启用 — 在声音实验室中分配背景音之前保持静音， </translation>
    </message>
    <message>
        <source>Full boot theater ON — the multi-stage power-up plays next launch</source>
        <translation>完整启动特效开启 — 下次启动时播放多阶段开机</translation>
    </message>
    <message>
        <source>Boot theater = the single 808 power-on swell at launch</source>
        <translation>启动特效 = 启动时单次 808 开机音</translation>
    </message>
    <message>
        <source>Squawk ON — fills, stops and alert breaks are spoken (tune in Settings → </source>
        <translation>播报开启 — 成交、止损和预警触发都会语音播报 (在 设置 → 中调整 </translation>
    </message>
    <message>
        <source>Squawk off</source>
        <translation>播报关闭</translation>
    </message>
    <message>
        <source>Ravoziv notifications ON — at most one feed toast per half hour, none </source>
        <translation>Ravoziv 通知开启 — 每半小时最多一条数据弹窗，不会 </translation>
    </message>
    <message>
        <source>Ravoziv notifications off — the terminal keeps its own status strip</source>
        <translation>Ravoziv 通知关闭 — 终端保留自己的状态条</translation>
    </message>
    <message>
        <source>UI chrome sounds on/off — clicks, tabs and menus (event sounds: Settings → Audio). </source>
        <translation>界面音效开/关 — 点击、标签页和菜单 (事件音效: 设置 → 音频)。 </translation>
    </message>
    <message>
        <source>Test tape (synthetic burst)</source>
        <translation>测试行情音 (合成突发)</translation>
    </message>
    <message>
        <source>Squawk ON — every tick chirps + fills, stops and alert breaks are spoken (Settings → Voice / </source>
        <translation>播报开启 — 每个 tick 都有提示音 + 成交、止损和预警触发都会语音播报 (设置 → 语音 / </translation>
    </message>
    <message>
        <source>Squawk off — ticks and callouts silent</source>
        <translation>播报关闭 — tick 和喊单静音</translation>
    </message>
    <message>
        <source>○ Squawk</source>
        <translation>○ 播报</translation>
    </message>
    <message>
        <source>Market squawk is OFF — click to arm spoken fills, stops and alert breaks. You&apos;ll hear a </source>
        <translation>行情播报已关闭 — 点击启用成交、止损和预警触发的语音播报。你会听到 </translation>
    </message>
    <message>
        <source>Market tape audio is OFF — click to hear the tape: per-tick up/down sounds for the active </source>
        <translation>行情音频已关闭 — 点击收听行情: 当前品种每个 tick 的涨/跌声音 </translation>
    </message>
    <message>
        <source>● Tape</source>
        <translation>● 行情音</translation>
    </message>
    <message>
        <source>Market tape audio is ON — every up-tick is a bright tick (right), every down-tick a lower </source>
        <translation>行情音频已开启 — 每个上涨 tick 是明亮的 tick 声 (右)，每个下跌 tick 是较低的 </translation>
    </message>
    <message>
        <source>master audio is muted</source>
        <translation>主音频已静音</translation>
    </message>
    <message>
        <source>minimal mode is on</source>
        <translation>极简模式已开启</translation>
    </message>
    <message>
        <source>the Market sound category is off (Settings → Audio) or no audio </source>
        <translation>Market 声音类别已关闭 (设置 → 音频) 或没有音频 </translation>
    </message>
    <message>
        <source>◐ Tape</source>
        <translation>◐ 行情音</translation>
    </message>
    <message>
        <source>Market tape audio is ARMED but silenced — %1. It sounds again the moment that lifts. Click </source>
        <translation>行情音频已启用但被静音 — %1。一旦解除就会重新发声。点击 </translation>
    </message>
    <message>
        <source>Tape test blocked — unmute audio / leave minimal mode first</source>
        <translation>行情音测试被阻止 — 请先取消静音 / 退出极简模式</translation>
    </message>
    <message>
        <source>Tape test — a rally, a fade, a burst</source>
        <translation>行情音测试 — 一次上涨、一次回落、一次突发</translation>
    </message>
    <message>
        <source>Voice off</source>
        <translation>语音关闭</translation>
    </message>
    <message>
        <source>● FILM NOTE — recording (release to save)</source>
        <translation>● 录像备注 — 录音中 (松开保存)</translation>
    </message>
    <message>
        <source>Film note saved to this session.</source>
        <translation>录像备注已保存到本时段。</translation>
    </message>
    <message>
        <source>MIC LIVE</source>
        <translation>麦克风开启</translation>
    </message>
    <message>
        <source>hands-free listening — click to stop</source>
        <translation>免提聆听 — 点击停止</translation>
    </message>
    <message>
        <source>listening for &quot;%1&quot; — click to stop</source>
        <translation>正在聆听 &quot;%1&quot; — 点击停止</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>播放中</translation>
    </message>
    <message>
        <source>Play her line</source>
        <translation>播放她的台词</translation>
    </message>
    <message>
        <source>Yesterday, in her voice</source>
        <translation>昨天，用她的声音</translation>
    </message>
    <message>
        <source>Fetching yesterday&apos;s receipt…</source>
        <translation>正在获取昨天的回执…</translation>
    </message>
    <message>
        <source>No receipt for yesterday.</source>
        <translation>没有昨天的回执。</translation>
    </message>
    <message>
        <source>put wall</source>
        <translation>看跌墙</translation>
    </message>
    <message>
        <source>call wall</source>
        <translation>看涨墙</translation>
    </message>
    <message>
        <source>held</source>
        <translation>守住</translation>
    </message>
    <message>
        <source>broke</source>
        <translation>突破</translation>
    </message>
    <message>
        <source>Commissions: %1 estimated, %2 with no fee data (those nets are gross)</source>
        <translation>佣金: %1 笔为估计，%2 笔无费用数据 (其净额为毛额)</translation>
    </message>
    <message>
        <source>Commissions: no fee data on %1 trade — those nets are gross</source>
        <translation>佣金: %1 笔交易无费用数据 — 其净额为毛额</translation>
    </message>
    <message>
        <source>Commissions: no fee data on %1 trades — those nets are gross</source>
        <translation>佣金: %1 笔交易无费用数据 — 其净额为毛额</translation>
    </message>
    <message>
        <source>Commissions: %1 trade estimated from your schedule</source>
        <translation>佣金: %1 笔交易根据你的费率表估计</translation>
    </message>
    <message>
        <source>Commissions: %1 trades estimated from your schedule</source>
        <translation>佣金: %1 笔交易根据你的费率表估计</translation>
    </message>
    <message>
        <source>the file cannot be written</source>
        <translation>文件无法写入</translation>
    </message>
    <message>
        <source>the file is not in a readable format</source>
        <translation>文件格式无法读取</translation>
    </message>
    <message>
        <source>Your preferences were NOT saved: %1 (%2). Nothing was applied; free the file and press </source>
        <translation>你的首选项未保存: %1 (%2)。未应用任何内容；请释放该文件并按 </translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Double-click a Shortcut cell to edit. Format: </source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;双击快捷键单元格进行编辑。格式: </translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Theme change applies immediately; tables, menus and dialogs </source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;主题更改立即生效；表格、菜单和对话框 </translation>
    </message>
    <message>
        <source>Export chart theme</source>
        <translation>导出图表主题</translation>
    </message>
    <message>
        <source>Quorvane chart theme (*.quorvtheme)</source>
        <translation>Quorvane 图表主题 (*.quorvtheme)</translation>
    </message>
    <message>
        <source>Import chart theme</source>
        <translation>导入图表主题</translation>
    </message>
    <message>
        <source>Quorvane chart theme (*.quorvtheme *.json)</source>
        <translation>Quorvane 图表主题 (*.quorvtheme *.json)</translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Phosphor-amber on near-black is the house identity; presets </source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;近黑底上的荧光琥珀色是本产品的标志；预设 </translation>
    </message>
    <message>
        <source>Off (default): the background hum swells up at launch, then fades to silence so nothing drones during </source>
        <translation>关 (默认): 背景嗡鸣声在启动时渐强，然后淡出至静音，这样在 </translation>
    </message>
    <message>
        <source>On: the low engine-room hum plays continuously the whole session.</source>
        <translation>开: 低沉的机舱嗡鸣声在整个时段持续播放。</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>系统默认</translation>
    </message>
    <message>
        <source>Every sound the terminal makes plays on this device. &apos;System default&apos; follows Windows; </source>
        <translation>终端的所有声音都在此设备上播放。&apos;系统默认&apos; 跟随 Windows； </translation>
    </message>
    <message>
        <source>Sound folder</source>
        <translation>声音文件夹</translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Rows are grouped by CATEGORY — the bold rows are per-category mixers (enable </source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;行按类别分组 — 粗体行是各类别的混音器 (启用 </translation>
    </message>
    <message>
        <source>%1 volume (× master)</source>
        <translation>%1 音量 (× 主音量)</translation>
    </message>
    <message>
        <source>No built-in cue — silent until you assign a file (here or in the Sound Lab).</source>
        <translation>无内置提示音 — 在你分配文件之前保持静音 (在此处或声音实验室中)。</translation>
    </message>
    <message>
        <source>Pick a sound</source>
        <translation>选择声音</translation>
    </message>
    <message>
        <source>Audio (*.wav *.mp3 *.flac)</source>
        <translation>音频 (*.wav *.mp3 *.flac)</translation>
    </message>
    <message>
        <source>A hold this long with no release is treated as a stuck pad and let go. A taped-down </source>
        <translation>按住这么久仍未松开将被视为卡住的踏板并释放。用胶带粘住的 </translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Pick what the pad should do, press Learn, then hit the pad. A pad runs the command </source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;选择踏板要执行的操作，按 学习，然后按下踏板。踏板运行命令 </translation>
    </message>
    <message>
        <source>— DEAD-MAN PAD (hold to enable order pads) —</source>
        <translation>— 死人踏板 (按住以启用下单踏板) —</translation>
    </message>
    <message>
        <source>No MIDI input devices detected</source>
        <translation>未检测到 MIDI 输入设备</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Order command — sends only while the dead-man pad is held AND a DOM ladder is armed.</source>
        <translation>下单命令 — 仅在按住死人踏板且 DOM 阶梯已启用时发送。</translation>
    </message>
    <message>
        <source>Not listening — %1.</source>
        <translation>未在聆听 — %1。</translation>
    </message>
    <message>
        <source>That control could not be mapped to that command.</source>
        <translation>该控件无法映射到该命令。</translation>
    </message>
    <message>
        <source>Mapped %1.</source>
        <translation>已映射 %1。</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Invalid timezone &quot;%1&quot; - use an IANA name like Europe/Brussels</source>
        <translation>无效时区 &quot;%1&quot; - 请使用 IANA 名称，例如 Europe/Brussels</translation>
    </message>
    <message>
        <source>Windows (grammar) — fixed commands</source>
        <translation>Windows (语法) — 固定命令</translation>
    </message>
    <message>
        <source>Local (free speech, beta)</source>
        <translation>本地 (自由语音，测试版)</translation>
    </message>
    <message>
        <source>Local transcription unavailable: %1</source>
        <translation>本地转写不可用: %1</translation>
    </message>
    <message>
        <source>Listen for &quot;%1&quot; without holding a key</source>
        <translation>无需按键即聆听 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Hands-free needs local transcription: %1</source>
        <translation>免提需要本地转写: %1</translation>
    </message>
    <message>
        <source>Auto (neural when installed, else Windows SAPI)</source>
        <translation>自动 (已安装时用神经网络，否则用 Windows SAPI)</translation>
    </message>
    <message>
        <source>Neural — local model (helper process)</source>
        <translation>神经网络 — 本地模型 (辅助进程)</translation>
    </message>
    <message>
        <source>Windows SAPI</source>
        <translation>Windows SAPI</translation>
    </message>
    <message>
        <source>(auto: &lt;app&gt;\models\squawk\vits-piper-en_US-libritts-high)</source>
        <translation>(auto: &lt;app&gt;\models\squawk\vits-piper-en_US-libritts-high)</translation>
    </message>
    <message>
        <source>Voice unavailable — %1</source>
        <translation>语音不可用 — %1</translation>
    </message>
    <message>
        <source>no speech voice</source>
        <translation>无语音</translation>
    </message>
    <message>
        <source>Order not sent</source>
        <translation>订单未发送</translation>
    </message>
    <message>
        <source>No broker connected — nothing was sent.</source>
        <translation>未连接经纪商 — 未发送任何内容。</translation>
    </message>
    <message>
        <source>The daily loss limit has locked the ladder — nothing was sent.</source>
        <translation>每日亏损限额已锁定阶梯 — 未发送任何内容。</translation>
    </message>
    <message>
        <source>The ladder is not armed, and no broker or paper route is connected — nothing was sent. </source>
        <translation>阶梯未启用，且未连接经纪商或模拟路由 — 未发送任何内容。 </translation>
    </message>
    <message>
        <source>The ladder is not armed — arm it (ARM in its header) to send orders. Nothing was sent.</source>
        <translation>阶梯未启用 — 请启用它 (标题中的 ARM) 以发送订单。未发送任何内容。</translation>
    </message>
    <message>
        <source>Ladder</source>
        <translation>阶梯</translation>
    </message>
    <message>
        <source>waiting for tape</source>
        <translation>等待行情</translation>
    </message>
    <message>
        <source>Alert at %1</source>
        <translation>%1 处的预警</translation>
    </message>
    <message>
        <source>Renko, %1 point bricks</source>
        <translation>Renko，%1 点砖块</translation>
    </message>
    <message>
        <source>Ladder clicks place LIMIT orders at the clicked price; BUY/SELL send market. TP/SL </source>
        <translation>点击阶梯在所点价格挂限价单；BUY/SELL 发送市价单。TP/SL </translation>
    </message>
    <message>
        <source>Cancel every working order on this symbol. Click an order chip on the ladder to </source>
        <translation>撤销此品种的所有挂单。点击阶梯上的订单标签可 </translation>
    </message>
    <message>
        <source>Hedging OFF (default): fills NET like a real futures account — a closing fill arms no new bracket, and </source>
        <translation>对冲关闭 (默认): 成交按净额计算，如同真实期货账户 — 平仓成交不会启用新的括号单，并且 </translation>
    </message>
    <message>
        <source>Iceberg / stop-run detection</source>
        <translation>冰山单 / 止损猎杀检测</translation>
    </message>
    <message>
        <source>What this reads: the size shown at each price and the prints tagged by aggressor. It cannot see
</source>
        <translation>读取内容: 每个价位显示的挂单量，以及按主动方标记的成交。它看不到
</translation>
    </message>
    <message>
        <source>Mark these two patterns on the ladder</source>
        <translation>在阶梯上标记这两种形态</translation>
    </message>
    <message>
        <source>Iceberg · refills to confirm</source>
        <translation>冰山单 · 确认所需补单次数</translation>
    </message>
    <message>
        <source>Iceberg · printed ÷ largest size shown</source>
        <translation>冰山单 · 成交量 ÷ 最大显示挂单量</translation>
    </message>
    <message>
        <source>Iceberg · window</source>
        <translation>冰山单 · 窗口</translation>
    </message>
    <message>
        <source>Iceberg · ignore levels smaller than</source>
        <translation>冰山单 · 忽略小于此值的价位</translation>
    </message>
    <message>
        <source>Stop run · levels swept</source>
        <translation>止损猎杀 · 扫过的价位</translation>
    </message>
    <message>
        <source>Stop run · within</source>
        <translation>止损猎杀 · 时间内</translation>
    </message>
    <message>
        <source>Stop run · share that emptied without a print</source>
        <translation>止损猎杀 · 无成交即清空的占比</translation>
    </message>
    <message>
        <source>Also fixed — a refill arriving later than %1 s is a new order, not
a refill, and a drawdown that </source>
        <translation>同样固定 — 晚于 %1 s 到达的补单视为新订单，而非
补单，而回撤 </translation>
    </message>
    <message>
        <source>A confirmed iceberg fades after %1 s with no new cycle; a confirmed
stop run fades after %2 s without </source>
        <translation>确认的冰山单在 %1 s 内无新循环即消退；确认的
止损猎杀在 %2 s 内无 </translation>
    </message>
    <message>
        <source>SELL  BUY</source>
        <translation>卖出  买入</translation>
    </message>
    <message>
        <source>BOOK</source>
        <translation>账簿</translation>
    </message>
    <message>
        <source>Δ Vol Buckets</source>
        <translation>Δ 成交量分组</translation>
    </message>
    <message>
        <source>DOM · %1</source>
        <translation>DOM · %1</translation>
    </message>
    <message>
        <source>DOM Columns</source>
        <translation>DOM 列</translation>
    </message>
    <message>
        <source>Tick to show a column; use Up/Down to reorder the
right-edge columns. Saved with your workspace.</source>
        <translation>勾选以显示列；使用上/下调整
右侧列顺序。随工作区保存。</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>NOT ENOUGH  n=%1</source>
        <translation>不足  n=%1</translation>
    </message>
    <message>
        <source>edge = my %1 round trips entered at my scored levels — %2</source>
        <translation>优势 = 我在评分价位入场的 %1 笔往返交易 — %2</translation>
    </message>
    <message>
        <source>edge = every %1 round trip I have closed — %2</source>
        <translation>优势 = 我已平仓的全部 %1 笔往返交易 — %2</translation>
    </message>
    <message>
        <source>* edge: %1 estimated, %2 with no fee data — gross</source>
        <translation>* 优势: %1 笔为估计，%2 笔无费用数据 — 毛额</translation>
    </message>
    <message>
        <source>* edge: no fee data on %1 — the edge is gross</source>
        <translation>* 优势: %1 无费用数据 — 优势为毛额</translation>
    </message>
    <message>
        <source>* edge: %1 estimated from my schedule</source>
        <translation>* 优势: %1 根据我的费率表估计</translation>
    </message>
    <message>
        <source>%1 TRADE — NO CURVE</source>
        <translation>%1 笔交易 — 无曲线</translation>
    </message>
    <message>
        <source>* no fee data on %1 — net is gross</source>
        <translation>* %1 无费用数据 — 净额即毛额</translation>
    </message>
    <message>
        <source>* %1 estimated from your schedule</source>
        <translation>* %1 根据你的费率表估计</translation>
    </message>
    <message>
        <source>Imbalance marks for %1  (%2:1, min %3)…</source>
        <translation>%1 的失衡标记  (%2:1，最小 %3)…</translation>
    </message>
    <message>
        <source>bid</source>
        <translation>买价</translation>
    </message>
    <message>
        <source>ask</source>
        <translation>卖价</translation>
    </message>
    <message>
        <source>delta</source>
        <translation>delta</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>成交量</translation>
    </message>
    <message>
        <source>trades</source>
        <translation>交易数</translation>
    </message>
    <message>
        <source>level</source>
        <translation>价位</translation>
    </message>
    <message>
        <source>bar POC</source>
        <translation>K线 POC</translation>
    </message>
    <message>
        <source>bar delta</source>
        <translation>K线 delta</translation>
    </message>
    <message>
        <source>%1 - forming</source>
        <translation>%1 - 形成中</translation>
    </message>
    <message>
        <source>Session VP</source>
        <translation>时段 VP</translation>
    </message>
    <message>
        <source>Split at live price (%1)</source>
        <translation>在实时价格处拆分 (%1)</translation>
    </message>
    <message>
        <source>Split here (%1)</source>
        <translation>在此处拆分 (%1)</translation>
    </message>
    <message>
        <source>periods</source>
        <translation>周期数</translation>
    </message>
    <message>
        <source>structure</source>
        <translation>结构</translation>
    </message>
    <message>
        <source>%1 - LIVE</source>
        <translation>%1 - 实时</translation>
    </message>
    <message>
        <source>%1 - session</source>
        <translation>%1 - 时段</translation>
    </message>
    <message>
        <source>LOADING...</source>
        <translation>加载中...</translation>
    </message>
    <message>
        <source>%1 MIN DELAYED</source>
        <translation>延迟 %1 分钟</translation>
    </message>
    <message>
        <source>Keep the full desk - you can rearrange everything later</source>
        <translation>保留完整工作台 - 之后可以随时重新排列</translation>
    </message>
    <message>
        <source>Everything here is something you chose - open it, or go back and change it.</source>
        <translation>这里的一切都是你选择的 - 打开它，或返回修改。</translation>
    </message>
    <message>
        <source>OPENS ON</source>
        <translation>打开内容</translation>
    </message>
    <message>
        <source>everything</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>ON IT</source>
        <translation>已就绪</translation>
    </message>
    <message>
        <source>No markets picked. The full opening desk will open.</source>
        <translation>未选择市场。将打开完整的开盘工作台。</translation>
    </message>
    <message>
        <source>%1 PANELS OPEN</source>
        <translation>已打开 %1 个面板</translation>
    </message>
    <message>
        <source>DARK</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>LIGHT</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>filter the databank…  (type to filter, arrows to move, Esc clears)</source>
        <translation>过滤资料库…  (输入以过滤，方向键移动，Esc 清除)</translation>
    </message>
    <message>
        <source>databank empty — databank.json missing beside the executable</source>
        <translation>资料库为空 — 可执行文件旁缺少 databank.json</translation>
    </message>
    <message>
        <source>%1 / %2 facts match</source>
        <translation>%1 / %2 条资料匹配</translation>
    </message>
    <message>
        <source>%1 facts%2%3 sections%4read-only, straight from the ship&apos;s databank</source>
        <translation>%1 条资料%2%3 个章节%4只读，直接来自飞船资料库</translation>
    </message>
    <message>
        <source>not in spec table yet</source>
        <translation>规格表中尚无</translation>
    </message>
    <message>
        <source>Spec not tabled for this root yet — real data only, never guessed.</source>
        <translation>此根代码尚无规格表 — 只用真实数据，绝不猜测。</translation>
    </message>
    <message>
        <source>1 tick = %1 = %2%3 per contract</source>
        <translation>1 tick = %1 = 每手 %2%3</translation>
    </message>
    <message>
        <source>Set Callsign</source>
        <translation>设置呼号</translation>
    </message>
    <message>
        <source>Your desk callsign (letters, numbers, up to 16):</source>
        <translation>你的工作台呼号 (字母、数字，最多 16 个):</translation>
    </message>
    <message>
        <source>NO TRADES YET</source>
        <translation>尚无交易</translation>
    </message>
    <message>
        <source>CLICK TO RENAME</source>
        <translation>点击重命名</translation>
    </message>
    <message>
        <source>ON THE TAPE SINCE %1</source>
        <translation>自 %1 起在行情中</translation>
    </message>
    <message>
        <source>SET CALLSIGN</source>
        <translation>设置呼号</translation>
    </message>
    <message>
        <source>click to name your desk</source>
        <translation>点击为你的工作台命名</translation>
    </message>
    <message>
        <source>%1 %2 %3 NOT sent — above the order cap of %4</source>
        <translation>%1 %2 %3 未发送 — 超过订单上限 %4</translation>
    </message>
    <message>
        <source>Report a Bug</source>
        <translation>报告错误</translation>
    </message>
    <message>
        <source>1. I clicked &apos;...&apos;
2. Expected: ...
3. Instead: ...</source>
        <translation>1. 我点击了 &apos;...&apos;
2. 预期: ...
3. 实际: ...</translation>
    </message>
    <message>
        <source>you@example.com</source>
        <translation>you@example.com</translation>
    </message>
    <message>
        <source>A crash report from %1 is on this machine. Attach it and I get the stack that failed instead of </source>
        <translation>此电脑上有一份来自 %1 的崩溃报告。附上它，我就能拿到失败的堆栈，而不是 </translation>
    </message>
    <message>
        <source>%1 crash reports are on this machine, the newest from %2. Attach them and I get the stacks that </source>
        <translation>此电脑上有 %1 份崩溃报告，最新的来自 %2。附上它们，我就能拿到 </translation>
    </message>
    <message>
        <source>Crash Report Attached</source>
        <translation>已附加崩溃报告</translation>
    </message>
    <message>
        <source>DRAWINGS — %1%2%3</source>
        <translation>绘图 — %1%2%3</translation>
    </message>
    <message>
        <source>Double-click: restyle (color / width / line style) — the same style set as the </source>
        <translation>双击: 重新设置样式 (颜色 / 宽度 / 线型) — 与以下相同的样式集 </translation>
    </message>
    <message>
        <source>Click: unmute — restore full paint + re-arm the alert.</source>
        <translation>点击: 取消静音 — 恢复完整显示 + 重新启用预警。</translation>
    </message>
    <message>
        <source>Click: mute — dim the drawing and silence its alert.</source>
        <translation>点击: 静音 — 淡化绘图并静默其预警。</translation>
    </message>
    <message>
        <source>Delete this drawing (undoable with Ctrl+Z on the chart).</source>
        <translation>删除此绘图 (可在图表上用 Ctrl+Z 撤销)。</translation>
    </message>
    <message>
        <source>STUDIES — %1</source>
        <translation>指标 — %1</translation>
    </message>
    <message>
        <source>Double-click: configure (the study&apos;s settings dialog, edits apply live).</source>
        <translation>双击: 配置 (指标设置对话框，编辑实时生效)。</translation>
    </message>
    <message>
        <source>Show/hide lives on the chart legend&apos;s eye — the chart has no external toggle yet, so </source>
        <translation>显示/隐藏位于图表图例的眼睛图标 — 图表尚无外部开关，因此 </translation>
    </message>
    <message>
        <source>Remove this study from the chart.</source>
        <translation>从图表中移除此指标。</translation>
    </message>
    <message>
        <source>no chart pane bound</source>
        <translation>未绑定图表窗格</translation>
    </message>
    <message>
        <source>%1 drawings%2%3 studies%4%5%6dbl-click edits%7× deletes</source>
        <translation>%1 个绘图%2%3 个指标%4%5%6双击编辑%7× 删除</translation>
    </message>
    <message>
        <source>Close this for good - it does not come back</source>
        <translation>永久关闭 - 不会再出现</translation>
    </message>
    <message>
        <source>FIRST VOYAGE</source>
        <translation>首次航行</translation>
    </message>
    <message>
        <source>log(k) vs log(R/S), log(F(k))</source>
        <translation>log(k) vs log(R/S)，log(F(k))</translation>
    </message>
    <message>
        <source>%1 and %2 have no overlapping bars — different session calendars.</source>
        <translation>%1 和 %2 没有重叠的K线 — 交易日历不同。</translation>
    </message>
    <message>
        <source>%1 / %2 share only %3% of their bars — no spread to compute.</source>
        <translation>%1 / %2 仅共享 %3% 的K线 — 无法计算价差。</translation>
    </message>
    <message>
        <source>Awaiting engine bars for %1 / %2...</source>
        <translation>等待 %1 / %2 的引擎K线...</translation>
    </message>
    <message>
        <source>%1 bars</source>
        <translation>%1 根K线</translation>
    </message>
    <message>
        <source>rolling z-score heat; |z|&gt;=2 = mean-reversion entry</source>
        <translation>滚动 z-score 热度；|z|&gt;=2 = 均值回归入场</translation>
    </message>
    <message>
        <source>-z</source>
        <translation>-z</translation>
    </message>
    <message>
        <source>+z</source>
        <translation>+z</translation>
    </message>
    <message>
        <source>%1 long</source>
        <translation>%1 多头</translation>
    </message>
    <message>
        <source>%1 short</source>
        <translation>%1 空头</translation>
    </message>
    <message>
        <source>Set an edge to simulate ruin paths…</source>
        <translation>设置优势以模拟破产路径…</translation>
    </message>
    <message>
        <source>P(reach %1R target / %2 trades)</source>
        <translation>P(%2 笔交易内达到 %1R 目标)</translation>
    </message>
    <message>
        <source>none in 10k</source>
        <translation>10k 中无</translation>
    </message>
    <message>
        <source>%1 trades</source>
        <translation>%1 笔交易</translation>
    </message>
    <message>
        <source>gambler-ruin on a fixed edge — closed-form + 10k Monte Carlo</source>
        <translation>固定优势下的赌徒破产 — 闭式解 + 10k 蒙特卡洛</translation>
    </message>
    <message>
        <source>ruin / risk</source>
        <translation>破产 / 风险</translation>
    </message>
    <message>
        <source>safe / target</source>
        <translation>安全 / 目标</translation>
    </message>
    <message>
        <source>first MC walk · target rail blue</source>
        <translation>首条 MC 路径 · 目标线为蓝色</translation>
    </message>
    <message>
        <source>Awaiting bars for %1 / %2…</source>
        <translation>等待 %1 / %2 的K线…</translation>
    </message>
    <message>
        <source>SPREAD  e_t = log %1 − α − β·log %2</source>
        <translation>价差  e_t = log %1 − α − β·log %2</translation>
    </message>
    <message>
        <source>|ADF| past crit ⇒ cointegrated; trade z back to the mean</source>
        <translation>|ADF| 超过临界值 ⇒ 协整；交易 z 回归均值</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>z+</source>
        <translation>z+</translation>
    </message>
    <message>
        <source>z-</source>
        <translation>z-</translation>
    </message>
    <message>
        <source>residual · mean magenta · ±1σ band</source>
        <translation>残差 · 均值品红 · ±1σ 区间</translation>
    </message>
    <message>
        <source>— · %1 bars</source>
        <translation>— · %1 根K线</translation>
    </message>
    <message>
        <source>REL SPREAD %1 vs %2</source>
        <translation>相对价差 %1 vs %2</translation>
    </message>
    <message>
        <source>%1 pp</source>
        <translation>%1 pp</translation>
    </message>
    <message>
        <source>REL SPREAD</source>
        <translation>相对价差</translation>
    </message>
    <message>
        <source>MIN CORR %1</source>
        <translation>最小相关 %1</translation>
    </message>
    <message>
        <source>MIN CORR</source>
        <translation>最小相关</translation>
    </message>
    <message>
        <source>Enter symbols above to overlay their normalized (rebased-to-100) curves.</source>
        <translation>在上方输入品种以叠加其归一化 (以 100 为基准) 曲线。</translation>
    </message>
    <message>
        <source>100 base</source>
        <translation>100 基准</translation>
    </message>
    <message>
        <source>close white · OLS line · ±k·σ channel</source>
        <translation>收盘白色 · OLS 线 · ±k·σ 通道</translation>
    </message>
    <message>
        <source>CP %1</source>
        <translation>CP %1</translation>
    </message>
    <message>
        <source>CLOSE · change-point rails</source>
        <translation>收盘 · 变点线</translation>
    </message>
    <message>
        <source>S+ blue · S− red · threshold magenta</source>
        <translation>S+ 蓝色 · S− 红色 · 阈值品红</translation>
    </message>
    <message>
        <source>%1 day(s) with a close &lt;= 0 left out</source>
        <translation>已排除 %1 天收盘价 &lt;= 0 的数据</translation>
    </message>
    <message>
        <source>PEAK |z|</source>
        <translation>峰值 |z|</translation>
    </message>
    <message>
        <source>KIND</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>VOLUME</source>
        <translation>成交量</translation>
    </message>
    <message>
        <source>MARKET CALM · no bars breach |z| &gt;= %1.</source>
        <translation>市场平静 · 没有K线突破 |z| &gt;= %1。</translation>
    </message>
    <message>
        <source>%1 (%2 ago)</source>
        <translation>%1 (%2 前)</translation>
    </message>
    <message>
        <source>Awaiting bars for %1 — need ≥ %2 to classify…</source>
        <translation>等待 %1 的K线 — 需要 ≥ %2 根才能分类…</translation>
    </message>
    <message>
        <source>ATR %ILE</source>
        <translation>ATR 百分位</translation>
    </message>
    <message>
        <source>regime tape (oldest → newest)</source>
        <translation>状态记录 (最旧 → 最新)</translation>
    </message>
    <message>
        <source>%1 classified · trend %2  weak %3  range %4  volatile %5</source>
        <translation>已分类 %1 · 趋势 %2  弱 %3  区间 %4  高波动 %5</translation>
    </message>
    <message>
        <source>TREND</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>WEAK</source>
        <translation>弱</translation>
    </message>
    <message>
        <source>VOLATILE</source>
        <translation>高波动</translation>
    </message>
    <message>
        <source>Awaiting ≥ 30 bars for %1…</source>
        <translation>等待 %1 的 ≥ 30 根K线…</translation>
    </message>
    <message>
        <source>FORECAST √t</source>
        <translation>预测 √t</translation>
    </message>
    <message>
        <source>EWMA σ · white history · magenta forecast</source>
        <translation>EWMA σ · 白色为历史 · 品红为预测</translation>
    </message>
    <message>
        <source>Awaiting engine bars…</source>
        <translation>等待引擎K线…</translation>
    </message>
    <message>
        <source>Engine error fetching %1 / %2.</source>
        <translation>获取 %1 / %2 时引擎出错。</translation>
    </message>
    <message>
        <source>%1 / %2 share only %3% of their bars — no hedge ratio to fit.</source>
        <translation>%1 / %2 仅共享 %3% 的K线 — 无法拟合对冲比率。</translation>
    </message>
    <message>
        <source>Not enough bars for %1 / %2 (need 20+).</source>
        <translation>%1 / %2 的K线不足 (需要 20+)。</translation>
    </message>
    <message>
        <source>β(t) ±2σ · filtered spread mean ±1σ</source>
        <translation>β(t) ±2σ · 滤波价差均值 ±1σ</translation>
    </message>
    <message>
        <source>β(t) Kalman state ±2σ · filtered spread vs its mean ±1σ</source>
        <translation>β(t) 卡尔曼状态 ±2σ · 滤波价差 vs 其均值 ±1σ</translation>
    </message>
    <message>
        <source>spread&lt;mean</source>
        <translation>价差&lt;均值</translation>
    </message>
    <message>
        <source>spread&gt;mean</source>
        <translation>价差&gt;均值</translation>
    </message>
    <message>
        <source>β(t) magenta · ±2σ band · β=1 rail</source>
        <translation>β(t) 品红 · ±2σ 区间 · β=1 基准线</translation>
    </message>
    <message>
        <source>spread innovation · mean rail · ±1σ band</source>
        <translation>价差新息 · 均值线 · ±1σ 区间</translation>
    </message>
    <message>
        <source>LEAD-LAG VERDICT</source>
        <translation>领先-滞后结论</translation>
    </message>
    <message>
        <source>F-STAT BY LAG  (max direction · crit %1)</source>
        <translation>按滞后的 F 统计量  (最大方向 · 临界值 %1)</translation>
    </message>
    <message>
        <source>F past crit ⇒ that series LEADS; both ⇒ feedback</source>
        <translation>F 超过临界值 ⇒ 该序列领先；两者皆是 ⇒ 反馈</translation>
    </message>
    <message>
        <source>lead</source>
        <translation>领先</translation>
    </message>
    <message>
        <source>crit</source>
        <translation>临界值</translation>
    </message>
    <message>
        <source>F by lag · crit magenta · clears = blue</source>
        <translation>按滞后的 F · 临界值品红 · 超过 = 蓝色</translation>
    </message>
    <message>
        <source>VITERBI REGIME STRIP</source>
        <translation>VITERBI 状态条</translation>
    </message>
    <message>
        <source>|X(k)|² vs frequency (k = cycles per N)</source>
        <translation>|X(k)|² vs 频率 (k = 每 N 的周期数)</translation>
    </message>
    <message>
        <source>2nd: %1 bars (k=%2)</source>
        <translation>第 2: %1 根K线 (k=%2)</translation>
    </message>
    <message>
        <source>low freq</source>
        <translation>低频</translation>
    </message>
    <message>
        <source>Nyquist</source>
        <translation>Nyquist</translation>
    </message>
    <message>
        <source>Magenta=dominant cycle · Blue=secondary · naive DFT on demeaned log-returns</source>
        <translation>品红=主导周期 · 蓝色=次要 · 对去均值对数收益率的朴素 DFT</translation>
    </message>
    <message>
        <source>PEAK</source>
        <translation>峰值</translation>
    </message>
    <message>
        <source>2ND</source>
        <translation>第 2</translation>
    </message>
    <message>
        <source>Set parameters to simulate forecast paths…</source>
        <translation>设置参数以模拟预测路径…</translation>
    </message>
    <message>
        <source>geometric Brownian motion fan — %1 paths · empirical ±σ percentile cone</source>
        <translation>几何布朗运动扇形图 — %1 条路径 · 经验 ±σ 百分位锥</translation>
    </message>
    <message>
        <source>P90 up</source>
        <translation>P90 上行</translation>
    </message>
    <message>
        <source>median</source>
        <translation>中位数</translation>
    </message>
    <message>
        <source>P10 / barrier</source>
        <translation>P10 / 障碍</translation>
    </message>
    <message>
        <source>barrier %1</source>
        <translation>障碍 %1</translation>
    </message>
    <message>
        <source>MONTE-CARLO · %1 paths · %2d</source>
        <translation>蒙特卡洛 · %1 条路径 · %2天</translation>
    </message>
    <message>
        <source>day 0</source>
        <translation>第 0 天</translation>
    </message>
    <message>
        <source>day %1</source>
        <translation>第 %1 天</translation>
    </message>
    <message>
        <source>Voice: on</source>
        <translation>语音: 开</translation>
    </message>
    <message>
        <source>Voice: off</source>
        <translation>语音: 关</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Voice: speaking...</source>
        <translation>语音: 正在说话...</translation>
    </message>
    <message>
        <source>Voice: thinking...</source>
        <translation>语音: 正在思考...</translation>
    </message>
    <message>
        <source>WORKING</source>
        <translation>工作中</translation>
    </message>
    <message>
        <source>JOURNAL</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Go ahead: hold push-to-talk and say the note.</source>
        <translation>请开始: 按住说话键并说出备注。</translation>
    </message>
    <message>
        <source>Type the note on the next line.</source>
        <translation>在下一行输入备注。</translation>
    </message>
    <message>
        <source>On today&apos;s day note (no trade today)</source>
        <translation>记在今日备注上 (今日无交易)</translation>
    </message>
    <message>
        <source>On the open trade: %1 %2 %3, opened %4</source>
        <translation>记在持仓交易上: %1 %2 %3，开仓于 %4</translation>
    </message>
    <message>
        <source>On today&apos;s last trade: %1 %2 %3, closed %4</source>
        <translation>记在今日最后一笔交易上: %1 %2 %3，平仓于 %4</translation>
    </message>
    <message>
        <source>Say it again: hold push-to-talk.</source>
        <translation>再说一遍: 按住说话键。</translation>
    </message>
    <message>
        <source>Saved on the %1 trade.</source>
        <translation>已保存到 %1 交易上。</translation>
    </message>
    <message>
        <source>Saved on today&apos;s day note.</source>
        <translation>已保存到今日备注。</translation>
    </message>
    <message>
        <source>LOADING MODEL — first answer after launch is slow while the </source>
        <translation>正在加载模型 — 启动后首次回答较慢，因为 </translation>
    </message>
    <message>
        <source>Chart · %1</source>
        <translation>图表 · %1</translation>
    </message>
    <message>
        <source>PRICE LIMITS</source>
        <translation>价格限制</translation>
    </message>
    <message>
        <source>%1 is the published rule</source>
        <translation>%1 是公布的规则</translation>
    </message>
    <message>
        <source>set off the cash index, not this contract</source>
        <translation>以现货指数为基准设定，而非此合约</translation>
    </message>
    <message>
        <source>I don&apos;t receive the levels, so I draw none</source>
        <translation>我收不到这些价位，所以不绘制</translation>
    </message>
    <message>
        <source>overnight band differs and I receive neither, so I draw none</source>
        <translation>隔夜区间不同，而我两者都收不到，所以不绘制</translation>
    </message>
    <message>
        <source>%1 rule</source>
        <translation>%1 规则</translation>
    </message>
    <message>
        <source>set off the cash index</source>
        <translation>以现货指数为基准设定</translation>
    </message>
    <message>
        <source>levels not on this feed - none drawn</source>
        <translation>此数据源无价位 - 未绘制</translation>
    </message>
    <message>
        <source>NO LIMIT LEVELS</source>
        <translation>无限制价位</translation>
    </message>
    <message>
        <source>no published rule I can name for %1</source>
        <translation>无法说出 %1 的公布规则</translation>
    </message>
    <message>
        <source>no published rule for %1</source>
        <translation>%1 无公布规则</translation>
    </message>
    <message>
        <source>no rule for this symbol</source>
        <translation>此品种无规则</translation>
    </message>
    <message>
        <source>NO LIMIT RULE</source>
        <translation>无限制规则</translation>
    </message>
    <message>
        <source>STUDIES %1</source>
        <translation>指标 %1</translation>
    </message>
    <message>
        <source>+ STUDY</source>
        <translation>+ 指标</translation>
    </message>
    <message>
        <source>That template has no studies in it.</source>
        <translation>该模板中没有指标。</translation>
    </message>
    <message>
        <source>None of the studies in that template exist in this build (%1).</source>
        <translation>该模板中的指标在此版本中都不存在 (%1)。</translation>
    </message>
    <message>
        <source>Imported without the study types this build doesn&apos;t know: %1.</source>
        <translation>已导入，但未包含此版本不认识的指标类型: %1。</translation>
    </message>
    <message>
        <source>Chart Appearance — %1</source>
        <translation>图表外观 — %1</translation>
    </message>
    <message>
        <source>Advanced…</source>
        <translation>高级…</translation>
    </message>
    <message>
        <source>Overnight-session wash alpha (0 = off, default 16)</source>
        <translation>隔夜时段淡化 alpha (0 = 关，默认 16)</translation>
    </message>
    <message>
        <source>TAPE AHEAD - SYNCING BARS</source>
        <translation>行情领先 - 正在同步K线</translation>
    </message>
    <message>
        <source>VIEW %1/%2   ·   WHEEL ZOOM · DRAG SCROLL</source>
        <translation>视图 %1/%2   ·   滚轮缩放 · 拖动滚动</translation>
    </message>
    <message>
        <source>LOADING %1...</source>
        <translation>正在加载 %1...</translation>
    </message>
    <message>
        <source>STALE %1</source>
        <translation>过期 %1</translation>
    </message>
    <message>
        <source>%1 resting</source>
        <translation>%1 挂单</translation>
    </message>
    <message>
        <source>  ·  %1 agree</source>
        <translation>  ·  %1 一致</translation>
    </message>
    <message>
        <source>WHAT-IF / AT EXPIRY</source>
        <translation>假设 / 到期时</translation>
    </message>
    <message>
        <source>DELTA</source>
        <translation>DELTA</translation>
    </message>
    <message>
        <source>VEGA</source>
        <translation>VEGA</translation>
    </message>
    <message>
        <source>Configure Study</source>
        <translation>配置指标</translation>
    </message>
    <message>
        <source>Custom Studies</source>
        <translation>自定义指标</translation>
    </message>
    <message>
        <source>No active studies. Add one from Custom Studies › Add Study.</source>
        <translation>无活动指标。请从 自定义指标 › 添加指标 添加一个。</translation>
    </message>
    <message>
        <source>Study to configure:</source>
        <translation>要配置的指标:</translation>
    </message>
    <message>
        <source>%1 pane maximum</source>
        <translation>最多 %1 个窗格</translation>
    </message>
    <message>
        <source>chart too short</source>
        <translation>图表太矮</translation>
    </message>
    <message>
        <source>+%1 study not shown - %2</source>
        <translation>+%1 个指标未显示 - %2</translation>
    </message>
    <message>
        <source>+%1 study panes not shown - %2</source>
        <translation>+%1 个指标窗格未显示 - %2</translation>
    </message>
    <message>
        <source>That file isn&apos;t a study template (%1).</source>
        <translation>该文件不是指标模板 (%1)。</translation>
    </message>
    <message>
        <source>That JSON file isn&apos;t a Quorvane study template.</source>
        <translation>该 JSON 文件不是 Quorvane 指标模板。</translation>
    </message>
    <message>
        <source>This template was written by a newer build (format v%1; this build reads v%2). Update and try </source>
        <translation>此模板由更新的版本写入 (格式 v%1；此版本读取 v%2)。请更新后重试 </translation>
    </message>
    <message>
        <source>Buy limit @ %1</source>
        <translation>买入限价 @ %1</translation>
    </message>
    <message>
        <source>Buy stop @ %1</source>
        <translation>买入止损 @ %1</translation>
    </message>
    <message>
        <source>Sell stop @ %1</source>
        <translation>卖出止损 @ %1</translation>
    </message>
    <message>
        <source>Sell limit @ %1</source>
        <translation>卖出限价 @ %1</translation>
    </message>
    <message>
        <source>Minutes… (%1)</source>
        <translation>分钟… (%1)</translation>
    </message>
    <message>
        <source>%1 Range</source>
        <translation>%1 区间</translation>
    </message>
    <message>
        <source>Range… (%1)</source>
        <translation>区间… (%1)</translation>
    </message>
    <message>
        <source>The theme editor is not part of this build yet.</source>
        <translation>主题编辑器尚未包含在此版本中。</translation>
    </message>
    <message>
        <source>Compare With… (%1)</source>
        <translation>对比… (%1)</translation>
    </message>
    <message>
        <source>Clear Compare (%1)</source>
        <translation>清除对比 (%1)</translation>
    </message>
    <message>
        <source>Clear All Drawings (%1)</source>
        <translation>清除所有绘图 (%1)</translation>
    </message>
    <message>
        <source>Price Dossier at %1…</source>
        <translation>%1 处的价格档案…</translation>
    </message>
    <message>
        <source>Replay from the %1 %2 bar at %3</source>
        <translation>从 %1 %2 K线 (位于 %3) 开始回放</translation>
    </message>
    <message>
        <source>What Happened Last Time?</source>
        <translation>上次发生了什么?</translation>
    </message>
    <message>
        <source>Line Width (%1)</source>
        <translation>线宽 (%1)</translation>
    </message>
    <message>
        <source>Line Style (%1)</source>
        <translation>线型 (%1)</translation>
    </message>
    <message>
        <source>Apply Preset (%1)</source>
        <translation>应用预设 (%1)</translation>
    </message>
    <message>
        <source>Delete %1 Drawings</source>
        <translation>删除 %1 个绘图</translation>
    </message>
    <message>
        <source>Price Dossier — %1 · %2</source>
        <translation>价格档案 — %1 · %2</translation>
    </message>
    <message>
        <source>±2 ticks  (±%1)</source>
        <translation>±2 ticks  (±%1)</translation>
    </message>
    <message>
        <source>%1  (%2 ticks %3 last %4)</source>
        <translation>%1  (%2 ticks %3 最新 %4)</translation>
    </message>
    <message>
        <source>%1 bars · %2 → %3</source>
        <translation>%1 根K线 · %2 → %3</translation>
    </message>
    <message>
        <source>ZONE %1-%2</source>
        <translation>区域 %1-%2</translation>
    </message>
    <message>
        <source>LEVEL %1</source>
        <translation>价位 %1</translation>
    </message>
    <message>
        <source> · %1% held</source>
        <translation> · %1% 守住</translation>
    </message>
    <message>
        <source> · —% held (%1 decided; I do not quote a rate under %2)</source>
        <translation> · —% 守住 (%1 次已判定；少于 %2 次我不报比率)</translation>
    </message>
    <message>
        <source>%1 tests · %2 held · %3 broke%4</source>
        <translation>%1 次测试 · %2 次守住 · %3 次突破%4</translation>
    </message>
    <message>
        <source>Scored since %1 — I never claim history before the window the backfill actually </source>
        <translation>自 %1 起评分 — 我从不声称拥有回补实际覆盖窗口之前的历史 </translation>
    </message>
    <message>
        <source>AT MODELLED POC %1</source>
        <translation>位于模型 POC %1</translation>
    </message>
    <message>
        <source>above modelled VAH %1</source>
        <translation>高于模型 VAH %1</translation>
    </message>
    <message>
        <source>below modelled VAL %1</source>
        <translation>低于模型 VAL %1</translation>
    </message>
    <message>
        <source>in modelled value  %1-%2</source>
        <translation>位于模型价值区  %1-%2</translation>
    </message>
    <message>
        <source>RTH SESSIONS THAT TRADED HERE  ·  %1</source>
        <translation>在此交易过的 RTH 时段  ·  %1</translation>
    </message>
    <message>
        <source>Showing the %1 most recent of %2 — scroll further back to load more history.</source>
        <translation>显示 %2 个中最近的 %1 个 — 继续向后滚动以加载更多历史。</translation>
    </message>
    <message>
        <source>buy %1 · sell %2</source>
        <translation>买入 %1 · 卖出 %2</translation>
    </message>
    <message>
        <source>no prints held — nothing to reconcile</source>
        <translation>没有保留成交 — 无需核对</translation>
    </message>
    <message>
        <source>Σ size %1 · the bar reports no volume, so there is nothing to reconcile against</source>
        <translation>Σ 数量 %1 · 该K线未报告成交量，因此无可核对</translation>
    </message>
    <message>
        <source>Σ size %1 = bar volume %2 — RECONCILED</source>
        <translation>Σ 数量 %1 = K线成交量 %2 — 已核对</translation>
    </message>
    <message>
        <source>Σ size %1 of bar volume %2 — PARTIAL (%3% covered)</source>
        <translation>Σ 数量 %1 / K线成交量 %2 — 部分 (覆盖 %3%)</translation>
    </message>
    <message>
        <source>Σ size %1 vs bar volume %2 — AHEAD OF THE BAR (prints the bar&apos;s last re-seed had not counted </source>
        <translation>Σ 数量 %1 vs K线成交量 %2 — 领先于K线 (K线上次重新播种尚未计入的成交 </translation>
    </message>
    <message>
        <source>Candle Autopsy — %1 · %2</source>
        <translation>K线剖析 — %1 · %2</translation>
    </message>
    <message>
        <source>BAR  ·  %1</source>
        <translation>K线  ·  %1</translation>
    </message>
    <message>
        <source>PRINTS  ·  %1 held</source>
        <translation>成交  ·  保留 %1 笔</translation>
    </message>
    <message>
        <source>Showing the last %1 of %2 prints (nearest the close). The checksum below counts all %2.</source>
        <translation>显示 %2 笔成交中的最后 %1 笔 (最接近收盘)。下方校验和计入全部 %2 笔。</translation>
    </message>
    <message>
        <source>This bar closed before the oldest print I still hold (%1). I keep the last %2 prints per </source>
        <translation>此K线在我仍保留的最旧成交 (%1) 之前收盘。我每个品种保留最后 %2 笔成交 </translation>
    </message>
    <message>
        <source>LEDGER · %1 prints held, oldest %2.</source>
        <translation>账本 · 保留 %1 笔成交，最旧 %2。</translation>
    </message>
    <message>
        <source>CHECKSUM · %1
%2
%3 Print times are the trade times the feed stamps on each print (one that </source>
        <translation>校验和 · %1
%2
%3 成交时间是数据源标记在每笔成交上的交易时间 (一笔 </translation>
    </message>
    <message>
        <source>Options Payoff</source>
        <translation>期权损益图</translation>
    </message>
    <message>
        <source>Max Profit: unlimited</source>
        <translation>最大盈利: 无限</translation>
    </message>
    <message>
        <source>Max Profit: $%1</source>
        <translation>最大盈利: $%1</translation>
    </message>
    <message>
        <source>Max Loss: unlimited</source>
        <translation>最大亏损: 无限</translation>
    </message>
    <message>
        <source>Max Loss: $%1</source>
        <translation>最大亏损: $%1</translation>
    </message>
    <message>
        <source>B/E: %1</source>
        <translation>盈亏平衡: %1</translation>
    </message>
    <message>
        <source>No legs — pick a preset</source>
        <translation>无期权腿 — 请选择预设</translation>
    </message>
    <message>
        <source>@ %1</source>
        <translation>@ %1</translation>
    </message>
    <message>
        <source>NO POSITIONS</source>
        <translation>无持仓</translation>
    </message>
    <message>
        <source>Underlying</source>
        <translation>标的</translation>
    </message>
    <message>
        <source>Legs</source>
        <translation>期权腿</translation>
    </message>
    <message>
        <source>Net D</source>
        <translation>净 D</translation>
    </message>
    <message>
        <source>Net G</source>
        <translation>净 G</translation>
    </message>
    <message>
        <source>Net T $/d</source>
        <translation>净 T $/天</translation>
    </message>
    <message>
        <source>NO FILLS</source>
        <translation>无成交</translation>
    </message>
    <message>
        <source>Avg bps</source>
        <translation>平均 bps</translation>
    </message>
    <message>
        <source>Avg $</source>
        <translation>平均 $</translation>
    </message>
    <message>
        <source>Total $</source>
        <translation>合计 $</translation>
    </message>
    <message>
        <source>Computing rolling beta vs benchmark...</source>
        <translation>正在计算相对基准的滚动 beta...</translation>
    </message>
    <message>
        <source>No symbol shares enough of %1&apos;s calendar to measure beta.</source>
        <translation>没有品种与 %1 的交易日历有足够重叠，无法测量 beta。</translation>
    </message>
    <message>
        <source>60-BAR REGRESSION vs %1</source>
        <translation>60 根K线回归 vs %1</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>剖面</translation>
    </message>
    <message>
        <source>Beta = OLS slope; Alpha = ann. intercept; R2 = fit; Hedge = benchmark short per $1 long - computed, </source>
        <translation>Beta = OLS 斜率；Alpha = 年化截距；R2 = 拟合度；对冲 = 每 $1 多头对应的基准空头 - 已计算， </translation>
    </message>
    <message>
        <source>Beta = OLS slope; Alpha = ann. intercept; R2 = fit; Hedge = benchmark short per $1 long - %1 </source>
        <translation>Beta = OLS 斜率；Alpha = 年化截距；R2 = 拟合度；对冲 = 每 $1 多头对应的基准空头 - %1 </translation>
    </message>
    <message>
        <source>hi-beta/up</source>
        <translation>高 beta/上涨</translation>
    </message>
    <message>
        <source>hedge/down</source>
        <translation>对冲/下跌</translation>
    </message>
    <message>
        <source>moderate</source>
        <translation>温和</translation>
    </message>
    <message>
        <source>NO LIVE FEED</source>
        <translation>无实时数据</translation>
    </message>
    <message>
        <source>SPY reference unavailable</source>
        <translation>SPY 参考不可用</translation>
    </message>
    <message>
        <source>+%1 more...</source>
        <translation>+%1 更多...</translation>
    </message>
    <message>
        <source>WINDOW</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>OS / OB</source>
        <translation>超卖 / 超买</translation>
    </message>
    <message>
        <source>WARMING UP</source>
        <translation>预热中</translation>
    </message>
    <message>
        <source>Pair</source>
        <translation>配对</translation>
    </message>
    <message>
        <source>SHORT A / LONG B</source>
        <translation>做空 A / 做多 B</translation>
    </message>
    <message>
        <source>LONG A / SHORT B</source>
        <translation>做多 A / 做空 B</translation>
    </message>
    <message>
        <source>watch</source>
        <translation>观察</translation>
    </message>
    <message>
        <source>100-bar spread Z / OU half-life / log-return corr - click a row to chart the pair</source>
        <translation>100 根K线价差 Z / OU 半衰期 / 对数收益率相关 - 点击一行绘制配对</translation>
    </message>
    <message>
        <source>100-bar spread Z / OU half-life / log-return corr - %1 pair(s) hidden: legs share too few bars</source>
        <translation>100 根K线价差 Z / OU 半衰期 / 对数收益率相关 - 隐藏了 %1 个配对: 腿共享K线过少</translation>
    </message>
    <message>
        <source>z ≥ +2: short A</source>
        <translation>z ≥ +2: 做空 A</translation>
    </message>
    <message>
        <source>z ≤ −2: long A</source>
        <translation>z ≤ −2: 做多 A</translation>
    </message>
    <message>
        <source>NO LIVE FEED · awaiting positions</source>
        <translation>无实时数据 · 等待持仓</translation>
    </message>
    <message>
        <source>GINI  %1   ·   TOP NAME  %2  (%3%)</source>
        <translation>基尼  %1   ·   最大持仓  %2  (%3%)</translation>
    </message>
    <message>
        <source>Greeks Slide</source>
        <translation>希腊值滑动</translation>
    </message>
    <message>
        <source>portfolio P&amp;L under ±10% spot shock</source>
        <translation>现价 ±10% 冲击下的组合 P&amp;L</translation>
    </message>
    <message>
        <source>P&amp;L at %1%: $%2</source>
        <translation>%1% 时的 P&amp;L: $%2</translation>
    </message>
    <message>
        <source>Max gain in range: $%1</source>
        <translation>区间内最大收益: $%1</translation>
    </message>
    <message>
        <source>Max loss in range: $%1</source>
        <translation>区间内最大亏损: $%1</translation>
    </message>
    <message>
        <source>B/E: none in range</source>
        <translation>盈亏平衡: 区间内无</translation>
    </message>
    <message>
        <source>B/E: %1 (%2%)</source>
        <translation>盈亏平衡: %1 (%2%)</translation>
    </message>
    <message>
        <source>B/E near %1%</source>
        <translation>盈亏平衡接近 %1%</translation>
    </message>
    <message>
        <source>NO LIVE FEED — awaiting positions</source>
        <translation>无实时数据 — 等待持仓</translation>
    </message>
    <message>
        <source>Max gain: —</source>
        <translation>最大收益: —</translation>
    </message>
    <message>
        <source>Max loss: —</source>
        <translation>最大亏损: —</translation>
    </message>
    <message>
        <source>portfolio P&amp;L vs underlying</source>
        <translation>组合 P&amp;L vs 标的</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>有可用更新</translation>
    </message>
    <message>
        <source>Beta = OLS slope; Alpha = ann. intercept; R2 = fit; Hedge = benchmark short per $1 long - computed, |Beta| desc</source>
        <translation>Beta = OLS 斜率；Alpha = 年化截距；R2 = 拟合度；Hedge = 每 $1 多头对应的基准空头 - 已计算，按 |Beta| 降序</translation>
    </message>
    <message>
        <source>Beta = OLS slope; Alpha = ann. intercept; R2 = fit; Hedge = benchmark short per $1 long - %1 symbol(s) hidden: too few bars shared with %2</source>
        <translation>Beta = OLS 斜率；Alpha = 年化截距；R2 = 拟合度；Hedge = 每 $1 多头对应的基准空头 - 已隐藏 %1 个品种: 与 %2 共同的K线太少</translation>
    </message>
    <message>
        <source>B/E: —</source>
        <translation>盈亏平衡: —</translation>
    </message>
    <message>
        <source>View shock</source>
        <translation>查看冲击</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>现价</translation>
    </message>
    <message>
        <source>Max Profit: —</source>
        <translation>最大盈利: —</translation>
    </message>
    <message>
        <source>Max Loss: —</source>
        <translation>最大亏损: —</translation>
    </message>
    <message>
        <source>Risk Parity Calculator</source>
        <translation>风险平价计算器</translation>
    </message>
    <message>
        <source>Symbols (comma-sep):</source>
        <translation>品种 (逗号分隔):</translation>
    </message>
    <message>
        <source>Total $:</source>
        <translation>总额 $:</translation>
    </message>
    <message>
        <source>Basket σ (ann):</source>
        <translation>组合 σ (年化):</translation>
    </message>
    <message>
        <source>Diversification:</source>
        <translation>分散度:</translation>
    </message>
    <message>
        <source>WINDOWS</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>TOTAL BARS</source>
        <translation>K线总数</translation>
    </message>
    <message>
        <source>RUN WALK-FORWARD</source>
        <translation>运行滚动前推</translation>
    </message>
    <message>
        <source>No C++ compiler was found. Install clang++ (or set QUORVANE_STUDY_TOOLCHAIN) to build studies.</source>
        <translation>未找到 C++ 编译器。请安装 clang++ (或设置 QUORVANE_STUDY_TOOLCHAIN) 以构建指标。</translation>
    </message>
    <message>
        <source>STUDY FILE</source>
        <translation>指标文件</translation>
    </message>
    <message>
        <source>Compile &amp;&amp; Load</source>
        <translation>编译并加载</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Studies you compile in the Study Editor are trusted automatically. A study plugin library dropped into the studies folder by anyone else is %1 — it is blocked until you explicitly trust it below.</source>
        <translation>你在指标编辑器中编译的指标会被自动信任。由他人放入指标文件夹的指标插件库属于%1 — 在你于下方明确信任之前，它会被阻止。</translation>
    </message>
    <message>
        <source>%1

A study plugin is native code that runs with FULL access to your computer — the same trust as running any program. Crash-isolation does NOT protect against malicious code. Only trust studies you wrote yourself, or got from someone you trust.

Trust and load it?</source>
        <translation>%1

指标插件是原生代码，以完全权限访问你的电脑 — 与运行任何程序的信任等级相同。崩溃隔离无法防范恶意代码。只信任你自己编写的、或来自你信任之人的指标。

信任并加载它吗？</translation>
    </message>
    <message>
        <source>Text size</source>
        <translation>文字大小</translation>
    </message>
    <message>
        <source>Lunch.</source>
        <translation>午休。</translation>
    </message>
    <message>
        <source>Cash open.</source>
        <translation>现货开盘。</translation>
    </message>
    <message>
        <source>Afternoon session.</source>
        <translation>午后时段。</translation>
    </message>
    <message>
        <source>LUNCH</source>
        <translation>午休</translation>
    </message>
    <message>
        <source>Only %1 symbols priced — below the %2-symbol floor this panel prints a breadth number at. Nothing shown rather than a ratio off a handful of names.</source>
        <translation>仅 %1 个品种有报价 — 低于本面板显示市场宽度所需的 %2 个品种下限。宁可不显示，也不用寥寥几个品种算出比率。</translation>
    </message>
    <message>
        <source>NYSE TICK. It is an exchange-calculated uptick/downtick census over every NYSE issue, and no feed I hold publishes it — so there is no row for it here. I&apos;d rather run two rows I can source than three with one permanently dark.</source>
        <translation>NYSE TICK。它是交易所对所有 NYSE 个股计算的上涨/下跌跳动统计，我持有的任何数据源都不发布它 — 所以这里没有它的行。我宁可显示两行有来源的数据，也不显示三行而其中一行永远空白。</translation>
    </message>
    <message>
        <source>Arms risk-on &lt;= %1, risk-off &gt;= %2 · derived from my equity screener universe, not an exchange breadth index</source>
        <translation>Arms 风险偏好 &lt;= %1，避险 &gt;= %2 · 源自我的股票筛选器范围，而非交易所市场宽度指数</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Pulled from Stat-Arb scanner + Premarket + Earnings + Macro · Ranked by signal-strength score · Click row → workspace symbol</source>
        <translation>来自统计套利扫描器 + 盘前 + 财报 + 宏观 · 按信号强度评分排序 · 点击行 → 工作区品种</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Scan ▶</source>
        <translation>扫描 ▶</translation>
    </message>
    <message>
        <source>MODEL / SHAPE, DECAYS-&gt;EXPIRY</source>
        <translation>模型 / 形态，衰减-&gt;到期</translation>
    </message>
    <message>
        <source>MODEL / NOW vs EXPIRY</source>
        <translation>模型 / 当前 vs 到期</translation>
    </message>
    <message>
        <source>CANDLE</source>
        <translation>K线</translation>
    </message>
    <message>
        <source>AREA</source>
        <translation>面积</translation>
    </message>
    <message>
        <source>BASE</source>
        <translation>基准</translation>
    </message>
    <message>
        <source>Session wash alpha</source>
        <translation>时段冲洗 alpha</translation>
    </message>
    <message>
        <source>This study has no inputs.</source>
        <translation>此指标没有输入参数。</translation>
    </message>
    <message>
        <source>This template was written by a newer build (format v%1; this build reads v%2). Update and try again.</source>
        <translation>此模板由更新的版本写入 (格式 v%1；本版本读取 v%2)。请更新后重试。</translation>
    </message>
    <message>
        <source>Σ size %1 vs bar volume %2 — AHEAD OF THE BAR (prints the bar&apos;s last re-seed had not counted yet)</source>
        <translation>Σ 数量 %1 vs K线成交量 %2 — 领先于K线 (K线上次重新同步时尚未计入的成交)</translation>
    </message>
    <message>
        <source>This bar closed before the oldest print I still hold (%1). I keep the last %2 prints per chart and I do not reconstruct the ones that rolled off — a rebuilt tape is not a tape.</source>
        <translation>此K线收盘早于我仍持有的最早成交 (%1)。每张图表我保留最近 %2 笔成交，不会重建已滚出的成交 — 重建的逐笔不是真正的逐笔。</translation>
    </message>
    <message>
        <source>CHECKSUM · %1
%2
%3 Print times are the trade times the feed stamps on each print (one that arrives without a time is stamped when it reached this terminal), and prints are sorted into bars by those times, so a print late off the wire still lands in the bar it traded in. Prints the feed tagged with no aggressor never reach this ledger, so a bar can legitimately reconcile short.</source>
        <translation>校验和 · %1
%2
%3 成交时间为数据源为每笔成交标记的交易时间 (未带时间到达的成交按到达本终端的时间标记)，成交按这些时间归入K线，因此延迟到达的成交仍会落入其实际成交的K线。数据源未标记主动方的成交不会进入此账本，因此K线可能合理地对账不足。</translation>
    </message>
    <message>
        <source>PRINTS</source>
        <translation>成交</translation>
    </message>
    <message>
        <source>PRINTS  ·  none held for this bar</source>
        <translation>成交  ·  此K线无保留记录</translation>
    </message>
    <message>
        <source>Scored since %1 — I never claim history before the window the backfill actually fetched.</source>
        <translation>自 %1 起评分 — 我从不声称拥有回填实际获取窗口之前的历史。</translation>
    </message>
    <message>
        <source>LEVELS HERE</source>
        <translation>此处价位</translation>
    </message>
    <message>
        <source>LEVELS HERE  ·  none</source>
        <translation>此处价位  ·  无</translation>
    </message>
    <message>
        <source>REFERENCE LEVELS HERE</source>
        <translation>此处参考价位</translation>
    </message>
    <message>
        <source>HEAVIEST CLUSTER HERE</source>
        <translation>此处最大聚集</translation>
    </message>
    <message>
        <source>LARGEST PRINT HELD HERE</source>
        <translation>此处保留的最大成交</translation>
    </message>
    <message>
        <source>(ship unavailable)</source>
        <translation>(飞船不可用)</translation>
    </message>
    <message>
        <source>LOADING MODEL — first answer after launch is slow while the on-device model warms</source>
        <translation>正在加载模型 — 启动后首次回答较慢，因本地模型正在预热</translation>
    </message>
    <message>
        <source>Zev ode vaze — e.g. what is a footprint?</source>
        <translation>Zev ode vaze — 例如 什么是足迹图？</translation>
    </message>
    <message>
        <source>Speak the ship&apos;s replies aloud (off = text only)</source>
        <translation>朗读飞船的回复 (关 = 仅文字)</translation>
    </message>
    <message>
        <source>CC</source>
        <translation>CC</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>事件</translation>
    </message>
    <message>
        <source>Imp</source>
        <translation>重要性</translation>
    </message>
    <message>
        <source>Use this for trade plans, key levels narrative, post-trade review, anything you&apos;ll want to remember next session.</source>
        <translation>用于交易计划、关键价位叙述、交易后复盘，以及任何你下个时段想记住的内容。</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>笔记</translation>
    </message>
    <message>
        <source>Notes for: —</source>
        <translation>笔记: —</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>概览</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Use in Order Entry →</source>
        <translation>用于下单 →</translation>
    </message>
    <message>
        <source>Tape</source>
        <translation>逐笔</translation>
    </message>
    <message>
        <source>Min size:</source>
        <translation>最小数量:</translation>
    </message>
    <message>
        <source>Side:</source>
        <translation>方向:</translation>
    </message>
    <message>
        <source>Spread Chart</source>
        <translation>价差图表</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>报价</translation>
    </message>
    <message>
        <source>What is this drill about? (&quot;CPI morning — fade the first spike&quot;)</source>
        <translation>这次演练是关于什么的？(&quot;CPI 早盘 — 逆势做第一次冲高&quot;)</translation>
    </message>
    <message>
        <source>Breaking it fails the run (otherwise it ends the day)</source>
        <translation>突破即判定本轮失败 (否则结束当天)</translation>
    </message>
    <message>
        <source>PARTIAL TAPE</source>
        <translation>部分逐笔</translation>
    </message>
    <message>
        <source>The server clamped the window (15-min cap) or cut the tape at the tick cap — this film covers part of the requested range.</source>
        <translation>服务器限制了窗口 (15 分钟上限) 或在跳动上限处截断了逐笔 — 此回放仅覆盖所请求范围的一部分。</translation>
    </message>
    <message>
        <source>●  SIM GYM — SIMULATED HISTORICAL SESSION  ·  recorded tape, not a live market  ·  fills journal to account SIM</source>
        <translation>●  模拟训练场 — 模拟历史时段  ·  录制的逐笔，非实时市场  ·  成交记入 SIM 账户日志</translation>
    </message>
    <message>
        <source>Film a clip from the clock forward: an MP4 of this room at 1x to 8x, your voice notes where you spoke them, watermarked. Key: C</source>
        <translation>从当前时钟开始录制片段: 以 1x 到 8x 速度录制此室的 MP4，附带你在相应位置的语音笔记，并加水印。快捷键: C</translation>
    </message>
    <message>
        <source>No ticks recorded for this window — nothing to replay.</source>
        <translation>此窗口没有录制的跳动 — 无可回放内容。</translation>
    </message>
    <message>
        <source>Skip flat / no-activity stretches — the clock jumps over silence to the next print. Real prints are never skipped or fabricated; only the empty wait is removed.</source>
        <translation>跳过平淡 / 无活动的时段 — 时钟跳过静默直达下一笔成交。真实成交从不跳过或伪造；只移除空等时间。</translation>
    </message>
    <message>
        <source>Replay my real fills from the journal as ghosts on this window&apos;s chart (SIM drill fills and synthetic legs excluded). Each marker appears when the replay clock reaches its moment — no hindsight. While on, RUN IT AGAIN keeps this lane instead of last attempt&apos;s fills.</source>
        <translation>将日志中我的真实成交以幽灵标记回放在此窗口的图表上 (不含 SIM 演练成交和合成腿)。每个标记在回放时钟到达其时刻时出现 — 无后见之明。开启时，再来一次会保留此轨道，而非上次尝试的成交。</translation>
    </message>
    <message>
        <source>Replay my own moves from this session — arm, orders, flatten, symbol switches — as marks along the top of the chart. Each appears when the replay clock reaches its moment (no hindsight). Records live sessions only; drills and replay are never logged.</source>
        <translation>将我本时段的操作 — 启用、下单、平仓、切换品种 — 作为标记回放在图表顶部。每个标记在回放时钟到达其时刻时出现 (无后见之明)。仅记录实盘时段；演练和回放从不记录。</translation>
    </message>
    <message>
        <source>Scrub the replay clock. Skipping forward does not re-play the skipped ticks; seeking BACKWARD resets the ladder&apos;s session stats (volume, delta, POC, VWAP) so a re-watch never double-counts.</source>
        <translation>拖动回放时钟。向前跳过不会重放被跳过的跳动；向后定位会重置阶梯的时段统计 (成交量、delta、POC、VWAP)，重看时不会重复计数。</translation>
    </message>
    <message>
        <source>Flatten + clear SIM orders, reset the ladder, and replay this window from the start as the next attempt. Each attempt journals under its own &quot;SIM &lt;date&gt; &lt;start&gt; #N&quot; tag — the scorecard shows the attempt-over-attempt curve.</source>
        <translation>平仓 + 清除 SIM 订单，重置阶梯，并作为下一次尝试从头回放此窗口。每次尝试以各自的 &quot;SIM &lt;date&gt; &lt;start&gt; #N&quot; 标签记入日志 — 评分卡显示逐次尝试的曲线。</translation>
    </message>
    <message>
        <source>Drill attempt counter — RUN IT AGAIN bumps it; a new session resets it to 1.</source>
        <translation>演练尝试计数器 — 再来一次会递增；新时段重置为 1。</translation>
    </message>
    <message>
        <source>Save this symbol + window to the Sim Gym scenario library as a named drill — one JSON file you can export and share as with other traders. Honest caveat: the recorded tape behind a saved drill ages out (~a year; the ladder book ~1 week) — the library shows each drill&apos;s tape state.</source>
        <translation>将此品种 + 窗口作为命名演练保存到模拟训练场场景库 — 一个可导出并与其他交易者分享的 JSON 文件。如实说明: 已保存演练背后的录制逐笔会过期 (约一年；阶梯盘口约 1 周) — 场景库会显示每个演练的逐笔状态。</translation>
    </message>
    <message>
        <source>NO TAPE FOR THIS WINDOW
nothing was recorded — nothing to replay</source>
        <translation>此窗口无逐笔
没有录制任何内容 — 无可回放内容</translation>
    </message>
    <message>
        <source>TAPE REPLAY — no historical book · executed flow only</source>
        <translation>逐笔回放 — 无历史盘口 · 仅已成交流</translation>
    </message>
    <message>
        <source>FLAT</source>
        <translation>空仓</translation>
    </message>
    <message>
        <source>closed trades only · ΣR over bracketed trades · — = no data
COMPLY = rules passed / rules I could read · ? = not evaluable from what a drill records — never counted as a pass</source>
        <translation>仅已平仓交易 · ΣR 为带括号单交易合计 · — = 无数据
合规 = 通过的规则 / 我能读取的规则 · ? = 无法从演练记录中评估 — 从不计为通过</translation>
    </message>
    <message>
        <source>Chart history runs out before this window does: %1 one-minute bars cover the first %2 of the %3 minutes this film asked for. The replay ends where the bars end — nothing after that was recorded to replay.</source>
        <translation>图表历史在此窗口结束前用尽: %1 根一分钟K线覆盖了此回放所请求 %3 分钟中的前 %2。回放在K线结束处结束 — 之后没有录制可回放的内容。</translation>
    </message>
    <message>
        <source>●  SIM GYM — BAR REPLAY, NO TAPE  ·  review only: there are no prints to fill against, so order entry is off</source>
        <translation>●  模拟训练场 — K线回放，无逐笔  ·  仅供复盘: 没有可成交的成交记录，因此下单已关闭</translation>
    </message>
    <message>
        <source>No ticks were recorded for this window — an imported trade on a symbol the data plane never taped is the usual reason. The film falls back to replaying the 1-minute BARS from chart history: no prints, no book, no fills.</source>
        <translation>此窗口没有录制的跳动 — 通常原因是导入的交易所在品种从未被数据层录制。回放改为从图表历史回放 1 分钟K线: 无成交、无盘口、无成交回报。</translation>
    </message>
    <message>
        <source>Scrub the BAR clock. Seeking backward hides the bars past the new position — the reveal clips both ways, exactly as it does on tape.</source>
        <translation>拖动K线时钟。向后定位会隐藏新位置之后的K线 — 显示双向裁剪，与逐笔完全一致。</translation>
    </message>
    <message>
        <source>NO TAPE FOR THIS WINDOW
BAR REPLAY — 1-minute bars from chart history
no prints, no book: this is not the tape
MY TAPE puts your journaled fills on the bars</source>
        <translation>此窗口无逐笔
K线回放 — 来自图表历史的 1 分钟K线
无成交、无盘口: 这不是逐笔
我的逐笔 会把你日志中的成交放到K线上</translation>
    </message>
    <message>
        <source>closed trades only · ΣR over bracketed trades · — = no data
COMPLY = rules passed / rules I could read · ? = not evaluable from what a drill records — never counted as a pass
ORIG = the trade as I took it · GROSS on every row: drill fills carry no fees</source>
        <translation>仅已平仓交易 · ΣR 为带括号单交易合计 · — = 无数据
合规 = 通过的规则 / 我能读取的规则 · ? = 无法从演练记录中评估 — 从不计为通过
原始 = 我实际做的交易 · 每行均为毛额: 演练成交不含费用</translation>
    </message>
    <message>
        <source>The original trade is the reference, not an attempt — the drill grades attempts.</source>
        <translation>原始交易是参考，而非一次尝试 — 演练只对尝试评分。</translation>
    </message>
    <message>
        <source>Replay a recorded session tick-by-tick and TRADE it.
Fills journal to account SIM (kept out of your live analytics).</source>
        <translation>逐跳动回放录制的时段并进行交易。
成交记入 SIM 账户日志 (不计入你的实盘分析)。</translation>
    </message>
    <message>
        <source>Sim Gym — Trade a Past Session</source>
        <translation>模拟训练场 — 交易过往时段</translation>
    </message>
    <message>
        <source>Up to a full session (390 min). Past 15 min the tape STREAMS in chunks behind the clock, so a whole day plays without loading it all at once.</source>
        <translation>最多一个完整时段 (390 分钟)。超过 15 分钟后逐笔会在时钟后方分块流式加载，因此整天都可播放而无需一次性加载。</translation>
    </message>
    <message>
        <source>Trade a recorded session with NO hindsight: the date is hidden, you cannot scrub ahead, and a random recent day is chosen so you can&apos;t recall what happened. Your fills are graded per attempt.</source>
        <translation>无后见之明地交易录制的时段: 日期隐藏，不能向前拖动，并随机选择一个近期交易日，让你无法回忆发生了什么。你的成交按每次尝试评分。</translation>
    </message>
    <message>
        <source>Save the symbol + window above as a named drill (one shareable JSON file in your library).</source>
        <translation>将上方的品种 + 窗口保存为命名演练 (库中一个可分享的 JSON 文件)。</translation>
    </message>
    <message>
        <source>Add a shared drill file to your library (from another trader).</source>
        <translation>将共享的演练文件添加到你的库 (来自其他交易者)。</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>导入…</translation>
    </message>
    <message>
        <source>Include the capture images (up to %1 in the folder, %2 — an archive carries the ones a trade still points at)</source>
        <translation>包含截图 (文件夹中最多 %1 张，%2 — 存档只携带交易仍引用的图片)</translation>
    </message>
    <message>
        <source>Nothing selected. Pick an archive and I will tell you exactly what restoring it would do — before it does anything.</source>
        <translation>未选择任何内容。选择一个存档，我会在执行任何操作之前准确告诉你恢复它会做什么。</translation>
    </message>
    <message>
        <source>Writing and verifying…</source>
        <translation>正在写入并校验…</translation>
    </message>
    <message>
        <source>Pick an archive in the list first.</source>
        <translation>请先在列表中选择一个存档。</translation>
    </message>
    <message>
        <source>Read the plan above. Nothing has been touched.</source>
        <translation>请阅读上方的计划。尚未改动任何内容。</translation>
    </message>
    <message>
        <source>A restore is STAGED. It is applied the next time you launch, before the journal opens. Nothing has changed yet — cancel it here if you have changed your mind.</source>
        <translation>恢复已暂存。它会在你下次启动时、日志打开之前应用。目前尚未更改任何内容 — 如果你改变主意，可以在此取消。</translation>
    </message>
    <message>
        <source>Staged restore cancelled — your journal was never touched. The safety archive of your book stays in the backup folder.</source>
        <translation>已取消暂存的恢复 — 你的日志从未被改动。你账本的安全存档保留在备份文件夹中。</translation>
    </message>
    <message>
        <source>Include the capture images</source>
        <translation>包含截图</translation>
    </message>
    <message>
        <source>EXPORT ARCHIVE…</source>
        <translation>导出存档…</translation>
    </message>
    <message>
        <source>BACK UP NOW</source>
        <translation>立即备份</translation>
    </message>
    <message>
        <source>VERIFY SELECTED</source>
        <translation>校验所选</translation>
    </message>
    <message>
        <source>RESTORE SELECTED…</source>
        <translation>恢复所选…</translation>
    </message>
    <message>
        <source>RESUME AUTOMATIC BACKUPS</source>
        <translation>恢复自动备份</translation>
    </message>
    <message>
        <source>OPEN FOLDER</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>CHOOSE ARCHIVE…</source>
        <translation>选择存档…</translation>
    </message>
    <message>
        <source>REPLACE MY JOURNAL WITH THIS ARCHIVE</source>
        <translation>用此存档替换我的日志</translation>
    </message>
    <message>
        <source>CANCEL THE STAGED RESTORE</source>
        <translation>取消暂存的恢复</translation>
    </message>
    <message>
        <source>still open — no exit yet</source>
        <translation>仍持仓 — 尚未出场</translation>
    </message>
    <message>
        <source>the source preset&apos;s own datetime formats apply — switch SOURCE to Generic CSV to pick a format manually</source>
        <translation>使用源预设自带的日期时间格式 — 将来源切换为通用 CSV 才能手动选择格式</translation>
    </message>
    <message>
        <source>map the TIME, SYMBOL, QTY and PRICE columns to continue (SIDE falls back to the qty sign; FEE is optional)</source>
        <translation>映射 TIME、SYMBOL、QTY 和 PRICE 列以继续 (SIDE 回退为数量符号；FEE 可选)</translation>
    </message>
    <message>
        <source>Choose File…</source>
        <translation>选择文件…</translation>
    </message>
    <message>
        <source>no file selected</source>
        <translation>未选择文件</translation>
    </message>
    <message>
        <source>first row is a header</source>
        <translation>首行为表头</translation>
    </message>
    <message>
        <source>SOURCE</source>
        <translation>来源</translation>
    </message>
    <message>
        <source>FILE TIMEZONE</source>
        <translation>文件时区</translation>
    </message>
    <message>
        <source>SYMBOL</source>
        <translation>品种</translation>
    </message>
    <message>
        <source>FEE</source>
        <translation>费用</translation>
    </message>
    <message>
        <source>DATE FORMAT</source>
        <translation>日期格式</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>PLAYBOOK SNAPSHOT</source>
        <translation>策略手册快照</translation>
    </message>
    <message>
        <source>SETUP NODE  (Decision / Outcome only)</source>
        <translation>形态节点  (仅决策 / 结果)</translation>
    </message>
    <message>
        <source>PLAYBOOK TREE</source>
        <translation>策略手册树</translation>
    </message>
    <message>
        <source>PROPERTIES</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>Select a node or connection to see its properties.</source>
        <translation>选择一个节点或连接以查看其属性。</translation>
    </message>
    <message>
        <source>Right-click the canvas to add nodes.

Drag from a node&apos;s bottom port onto another node to connect them.

Drop a node inside a group frame to file it under that setup.

Middle-drag or Space+drag pans. Wheel zooms.</source>
        <translation>右键点击画布以添加节点。

从节点底部端口拖到另一个节点上以连接它们。

将节点放入分组框内以归入该形态。

中键拖动或空格+拖动可平移。滚轮缩放。</translation>
    </message>
    <message>
        <source>bias — what the tape has to do</source>
        <translation>偏向 — 行情需要怎么走</translation>
    </message>
    <message>
        <source>levels I care about</source>
        <translation>我关注的价位</translation>
    </message>
    <message>
        <source>risk — max loss, max trades</source>
        <translation>风险 — 最大亏损、最大交易次数</translation>
    </message>
    <message>
        <source>setups I&apos;m allowed to take</source>
        <translation>我被允许做的形态</translation>
    </message>
    <message>
        <source>the mistake</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>what I did well</source>
        <translation>我做得好的地方</translation>
    </message>
    <message>
        <source>the lesson</source>
        <translation>教训</translation>
    </message>
    <message>
        <source>RATE THE DAY</source>
        <translation>给今天评分</translation>
    </message>
    <message>
        <source>traded my plan</source>
        <translation>按计划交易</translation>
    </message>
    <message>
        <source>TAG THE DAY</source>
        <translation>给今天打标签</translation>
    </message>
    <message>
        <source>SETUPS</source>
        <translation>形态</translation>
    </message>
    <message>
        <source>MISTAKES</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>EMOTIONS</source>
        <translation>情绪</translation>
    </message>
    <message>
        <source>CONTEXT</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>By Playbook Setup — your linked setups scored by your fills</source>
        <translation>按策略手册形态 — 按你的成交为关联形态评分</translation>
    </message>
    <message>
        <source>Analysis Scorecard — are your drawn levels actually any good?</source>
        <translation>分析评分卡 — 你画的价位真的有效吗？</translation>
    </message>
    <message>
        <source>Exit Efficiency — what you leave on the table, from the MFE/MAE
this terminal marks per tick. Imported trades </source>
        <translation>出场效率 — 根据本终端逐跳动标记的 MFE/MAE
看你留在桌上的利润。导入的交易 </translation>
    </message>
    <message>
        <source>carry no excursion,
so they are excluded and counted, never scored.</source>
        <translation>不含波动幅度，
因此被排除并计数，从不评分。</translation>
    </message>
    <message>
        <source>The Day — the debrief the ship reads back off your own record,
beside the day card: rate it, tag it, plan in </source>
        <translation>今天 — 飞船根据你自己的记录读回的复盘，
在日卡旁: 评分、打标签、早上 </translation>
    </message>
    <message>
        <source>the morning,
review at the bell.</source>
        <translation>做计划，
收盘时复盘。</translation>
    </message>
    <message>
        <source>By Dealer Regime — expectancy split by the gamma state frozen at
ENTRY on each trade. Trades opened without a </source>
        <translation>按交易商状态 — 按每笔交易入场时冻结的 gamma 状态
拆分期望值。开仓时没有 </translation>
    </message>
    <message>
        <source>Account scope — NO SIM (default) keeps Sim Gym drill trades out of
every stat; ALL mixes everything. Pick an account to scope the
blotter, the analytics AND the Report Card to it alone.
Accounts appear here once they have traded.</source>
        <translation>账户范围 — 不含 SIM (默认) 将模拟训练场演练交易排除在
所有统计之外；全部 则混合一切。选择一个账户，将
交易记录、分析及成绩单仅限于该账户。
账户在有交易后才会出现在这里。</translation>
    </message>
    <message>
        <source>Game Film — replay the selected trade&apos;s tape [open−60s → close+60s]</source>
        <translation>比赛录像 — 回放所选交易的逐笔 [开仓−60s → 平仓+60s]</translation>
    </message>
    <message>
        <source>Issue a branded edge profile (PNG) — verified by your Quorvane journal. Percent/R only; $ is opt-in.</source>
        <translation>生成品牌化优势档案 (PNG) — 经你的 Quorvane 日志验证。仅百分比/R；$ 需手动开启。</translation>
    </message>
    <message>
        <source>Archive the journal, check its backups, restore one at the next start.</source>
        <translation>归档日志、检查其备份、在下次启动时恢复其中一个。</translation>
    </message>
    <message>
        <source>Replay the tape around this trade [open−60s → close+60s]</source>
        <translation>回放此交易前后的逐笔 [开仓−60s → 平仓+60s]</translation>
    </message>
    <message>
        <source>Trade this tape again in the Sim Gym, from 2 min before my entry to 10 min after my exit. My real fills appear as ghosts when the clock reaches them, and the scorecard puts this trade above every attempt.</source>
        <translation>在模拟训练场重新交易这段逐笔，从我入场前 2 分钟到出场后 10 分钟。我的真实成交在时钟到达时以幽灵标记出现，评分卡将此交易列在所有尝试之上。</translation>
    </message>
    <message>
        <source>session plan / review for the day…</source>
        <translation>当天的时段计划 / 复盘…</translation>
    </message>
    <message>
        <source>Restore the trade just deleted (30s window)</source>
        <translation>恢复刚删除的交易 (30 秒内)</translation>
    </message>
    <message>
        <source>▶ REPLAY</source>
        <translation>▶ 回放</translation>
    </message>
    <message>
        <source>▶  REPLAY THIS TRADE — GAME FILM</source>
        <translation>▶  回放此交易 — 比赛录像</translation>
    </message>
    <message>
        <source>↻  RE-TRADE IT — SIM GYM</source>
        <translation>↻  重新交易 — 模拟训练场</translation>
    </message>
    <message>
        <source>BLACK BOX · TAPE AT FILL</source>
        <translation>黑匣子 · 成交时逐笔</translation>
    </message>
    <message>
        <source>UNDO DELETE</source>
        <translation>撤销删除</translation>
    </message>
    <message>
        <source>ADD A TRADE MANUALLY…</source>
        <translation>手动添加交易…</translation>
    </message>
    <message>
        <source>IMPORT CSV…</source>
        <translation>导入 CSV…</translation>
    </message>
    <message>
        <source>Nothing above the selection to copy from</source>
        <translation>所选项上方没有可复制的内容</translation>
    </message>
    <message>
        <source>The trade above carries no tags</source>
        <translation>上方交易没有标签</translation>
    </message>
    <message>
        <source>Jump the chart to this trade and draw the entry/exit arrows + the MFE/MAE excursion. Recent trades only — older trades open in the Film Room.</source>
        <translation>将图表跳转到此交易并绘制入场/出场箭头 + MFE/MAE 波动幅度。仅限近期交易 — 较早的交易在录像室中打开。</translation>
    </message>
    <message>
        <source>Open trades can&apos;t be re-traded — the tape isn&apos;t finished</source>
        <translation>未平仓交易无法重新交易 — 逐笔尚未结束</translation>
    </message>
    <message>
        <source>Open trades can&apos;t be deleted — close the position first</source>
        <translation>未平仓交易无法删除 — 请先平仓</translation>
    </message>
    <message>
        <source>Files that match a known broker export are journaled the moment they land. Re-importing the same file never double-counts a trade.</source>
        <translation>与已知券商导出格式匹配的文件一落地即记入日志。重复导入同一文件永不重复计数交易。</translation>
    </message>
    <message>
        <source>Watch a folder and auto-import broker export files as they land (re-importing the same file never double-counts).</source>
        <translation>监视文件夹，券商导出文件落地时自动导入 (重复导入同一文件永不重复计数)。</translation>
    </message>
    <message>
        <source>Export Report Card</source>
        <translation>导出成绩单</translation>
    </message>
    <message>
        <source>PERIOD</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>SCOPE</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>Show $ amounts (off by default — privacy)</source>
        <translation>显示 $ 金额 (默认关闭 — 隐私)</translation>
    </message>
    <message>
        <source>Manage Trade Tags</source>
        <translation>管理交易标签</translation>
    </message>
    <message>
        <source>new tag name</source>
        <translation>新标签名称</translation>
    </message>
    <message>
        <source>Discipline score (mistakes negative)</source>
        <translation>纪律分 (错误为负)</translation>
    </message>
    <message>
        <source>Add Tag</source>
        <translation>添加标签</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>删除所选</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Evaluated on every live print, and once a second against the last known price when no print has arrived. Indicator alerts (which DO read bars) are built with &quot;+ Conditional…&quot; and choose a timeframe there.</source>
        <translation>在每笔实时成交时评估，没有成交到达时每秒按最后已知价格评估一次。指标预警 (会读取K线) 通过 &quot;+ 条件…&quot; 创建，并在那里选择周期。</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>last price — checked on every trade</source>
        <translation>最新价 — 每笔成交检查</translation>
    </message>
    <message>
        <source>Alerts</source>
        <translation>预警</translation>
    </message>
    <message>
        <source>Multi-condition rule (price + any indicator study output) with AND/OR combinators</source>
        <translation>多条件规则 (价格 + 任意指标输出)，支持 AND/OR 组合</translation>
    </message>
    <message>
        <source>Alert on the dealer book moving — net gamma flipping sign, a wall migrating, the 0DTE share crossing a level. Fires on a change that holds across two gamma updates, and holds instead of firing when the gamma data is stale.</source>
        <translation>交易商盘口变动时预警 — 净 gamma 翻转符号、墙位迁移、0DTE 占比穿越某水平。变化须在两次 gamma 更新中保持才触发，gamma 数据过期时暂停而不触发。</translation>
    </message>
    <message>
        <source>Un-fire selected alerts so they can trigger again</source>
        <translation>重置所选已触发预警，使其可再次触发</translation>
    </message>
    <message>
        <source>Filter symbol / note…</source>
        <translation>筛选品种 / 备注…</translation>
    </message>
    <message>
        <source>The most recent alert fire. History is kept even after Clear Fired, and across restarts.</source>
        <translation>最近一次预警触发。即使清除已触发及重启后，历史仍会保留。</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>+ Conditional…</source>
        <translation>+ 条件…</translation>
    </message>
    <message>
        <source>+ Book…</source>
        <translation>+ 盘口…</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>0 = one-shot: stays FIRED until you reset it.
N = re-arm automatically N seconds after firing.
The book keeps moving all session, so a re-arm of a few minutes is usually what you want here.</source>
        <translation>0 = 单次: 保持已触发状态直到你重置。
N = 触发后 N 秒自动重新启用。
盘口整个时段都在变动，因此这里通常需要几分钟的重新启用间隔。</translation>
    </message>
    <message>
        <source>Direction:</source>
        <translation>方向:</translation>
    </message>
    <message>
        <source>Threshold:</source>
        <translation>阈值:</translation>
    </message>
    <message>
        <source>Which bar series the indicator conditions are computed over. An alert is never evaluated against a different timeframe&apos;s bars than the one named here.</source>
        <translation>计算指标条件所用的K线序列。预警绝不会用与此处指定不同周期的K线来评估。</translation>
    </message>
    <message>
        <source>Field to test: Price, or any indicator study&apos;s output — read live from the same study the chart computes.</source>
        <translation>测试字段: 价格，或任意指标的输出 — 实时读取自图表计算的同一指标。</translation>
    </message>
    <message>
        <source>Price-only rule: compared against the last trade price on every print. No bar timeframe applies.</source>
        <translation>仅价格规则: 每笔成交时与最新成交价比较。不适用K线周期。</translation>
    </message>
    <message>
        <source>Indicator conditions are computed on %1 bars. The alert does not evaluate at all until that series has loaded.</source>
        <translation>指标条件按 %1 K线计算。在该序列加载完成前，预警完全不评估。</translation>
    </message>
    <message>
        <source>%1 has no per-symbol intraday series — its bare ticker resolves to a different instrument on the chart route, so only %2 can be evaluated honestly.</source>
        <translation>%1 没有按品种的日内序列 — 其裸代码在图表路由上解析为另一个品种，因此只能如实评估 %2。</translation>
    </message>
    <message>
        <source>Compose a multi-condition alert. The rule fires when all evaluated conditions reach the goal state.</source>
        <translation>组合多条件预警。当所有被评估的条件达到目标状态时规则触发。</translation>
    </message>
    <message>
        <source>CONDITIONS</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>+ Add condition</source>
        <translation>+ 添加条件</translation>
    </message>
    <message>
        <source>− Remove last</source>
        <translation>− 移除最后一个</translation>
    </message>
    <message>
        <source>γ PROJECTION (MODEL, not a forecast) — net γ recomputed on the HELD book at each spot × horizon · %1 · %2 · %3 contracts · %4 OI</source>
        <translation>γ 投影 (模型，非预测) — 在每个现价 × 期限上对持有的期权账簿重新计算净 γ · %1 · %2 · %3 张合约 · %4 持仓量</translation>
    </message>
    <message>
        <source>MODEL PROJECTION — net dealer gamma recomputed over the held options book as of %1 %2 at hypothetical spots and horizons. Not a forecast. Informational, not advice.</source>
        <translation>模型投影 — 截至 %1 %2，在假设现价和期限下对持有的期权账簿重新计算的净交易商 gamma。非预测。仅供参考，不构成建议。</translation>
    </message>
    <message>
        <source>MODEL PROJECTION — net dealer gamma recomputed over the held options book at hypothetical spots and horizons. Not a forecast. Informational, not advice.</source>
        <translation>模型投影 — 在假设现价和期限下对持有的期权账簿重新计算的净交易商 gamma。非预测。仅供参考，不构成建议。</translation>
    </message>
    <message>
        <source>Net dealer delta by strike (relative), options-derived · as of %1 %2 · Informational, not advice.</source>
        <translation>按行权价的净交易商 delta (相对)，源自期权 · 截至 %1 %2 · 仅供参考，不构成建议。</translation>
    </message>
    <message>
        <source>%1 by strike (relative), options-derived · as of %2 %3 · Informational, not advice.</source>
        <translation>按行权价的 %1 (相对)，源自期权 · 截至 %2 %3 · 仅供参考，不构成建议。</translation>
    </message>
    <message>
        <source>Open interest by strike (contracts, end-of-day), options-derived · as of %1 %2 · Informational, not advice.</source>
        <translation>按行权价的持仓量 (合约，日终)，源自期权 · 截至 %1 %2 · 仅供参考，不构成建议。</translation>
    </message>
    <message>
        <source>Open interest by strike (contracts, end-of-day), options-derived · Informational, not advice.</source>
        <translation>按行权价的持仓量 (合约，日终)，源自期权 · 仅供参考，不构成建议。</translation>
    </message>
    <message>
        <source>Net dealer gamma by strike (relative), options-derived · as of %1 %2 · Informational, not advice.</source>
        <translation>按行权价的净交易商 gamma (相对)，源自期权 · 截至 %1 %2 · 仅供参考，不构成建议。</translation>
    </message>
    <message>
        <source>POSITIONING (DELAYED est.) — session signed option volume · + buy-pressure est. right · − sell-pressure est. left · vwap-vs-mid heuristic · %1</source>
        <translation>持仓 (延迟估计) — 时段带符号期权成交量 · + 买压估计 右 · − 卖压估计 左 · vwap 对比 mid 启发式 · %1</translation>
    </message>
    <message>
        <source>Gamma level alerts armed — %1 · walls, zero-γ, expected move · they follow the book</source>
        <translation>Gamma 价位预警已启用 — %1 · 墙位、零 γ、预期波动 · 跟随账簿变化</translation>
    </message>
    <message>
        <source>Connect an options broker — IBKR or Tastytrade — to stream live options chains, greeks and IV.</source>
        <translation>连接期权券商 — IBKR 或 Tastytrade — 以流式获取实时期权链、希腊值和 IV。</translation>
    </message>
    <message>
        <source>Options Chain</source>
        <translation>期权链</translation>
    </message>
    <message>
        <source>Open Broker Connections</source>
        <translation>打开券商连接</translation>
    </message>
    <message>
        <source>Live chain · θ per-day · vega per 1% IV · near-money leg per strike · ★=ATM</source>
        <translation>实时期权链 · θ 按日 · vega 按 1% IV · 每个行权价的近价腿 · ★=ATM</translation>
    </message>
    <message>
        <source>Implied volatility for the THEORETICAL (no-live-chain) premium model. Seeded from the chain&apos;s ATM IV when one is known.</source>
        <translation>理论 (无实时期权链) 权利金模型所用的隐含波动率。已知时以期权链的 ATM IV 作为初值。</translation>
    </message>
    <message>
        <source>AWAITING OPTIONS DATA — submitting needs live chain pricing; theoretical premiums are never sent as orders.</source>
        <translation>等待期权数据 — 提交需要实时期权链定价；理论权利金从不作为订单发送。</translation>
    </message>
    <message>
        <source>Chain quotes are older than the staleness cap — submitting needs a fresh live chain. Premiums shown are the last known mids.</source>
        <translation>期权链报价已超过过期上限 — 提交需要新的实时期权链。显示的权利金为最后已知的中间价。</translation>
    </message>
    <message>
        <source>PRICING: LIVE CHAIN MID · %1%2%3 — width below listed strike spacing · Submit disabled</source>
        <translation>定价: 实时期权链中间价 · %1%2%3 — 宽度低于挂牌行权价间距 · 提交已禁用</translation>
    </message>
    <message>
        <source>Two opposite-side legs snapped to the SAME listed strike — increase Width past the chain&apos;s strike spacing.</source>
        <translation>两条反向腿落在同一挂牌行权价上 — 请将宽度增大到超过期权链的行权价间距。</translation>
    </message>
    <message>
        <source>Submit each leg at the live chain mid (PAPER). Legs rest in the paper book and fill only when the live mid touches the limit.</source>
        <translation>以实时期权链中间价提交每条腿 (模拟)。各腿挂在模拟账簿中，仅当实时中间价触及限价时成交。</translation>
    </message>
    <message>
        <source>Strategy Builder</source>
        <translation>策略构建器</translation>
    </message>
    <message>
        <source>Submit Strategy</source>
        <translation>提交策略</translation>
    </message>
    <message>
        <source>Cone: p25..p75 · Whiskers: min..max · Pin: current vol · Red=≥p75 · Blue=≤p25 · Annualized close-to-close log-return σ</source>
        <translation>锥形: p25..p75 · 须线: min..max · 标记: 当前波动率 · 红=≥p75 · 蓝=≤p25 · 年化收盘对收盘对数收益 σ</translation>
    </message>
    <message>
        <source>The ladder is not armed, and no broker or paper route is connected — nothing was sent. Connect a broker or the paper desk, then arm the ladder.</source>
        <translation>阶梯未启用，且未连接券商或模拟路由 — 未发送任何内容。请连接券商或模拟盘，然后启用阶梯。</translation>
    </message>
    <message>
        <source>What this reads: the size shown at each price and the prints tagged by aggressor. It cannot see
hidden size, who is trading, or orders that never touch the book.

How a mark looks: a thin spine down the outer edge of the depth lane with its code beside it,
IB or SR. FORMING is a dim spine and a dim code, CONFIRMED a full spine with the code on a
solid plate, FADED the dimmest spine alone. No colour change, no box.

IB (iceberg): the size falls to %1% of its peak and comes back to %2% while at least %3% of
what left actually printed. FORMING after one such refill; CONFIRMED after %4 refills with
printed volume at least %5 x the largest size ever shown.

SR (stop run): the inside runs through at least %6 levels within %7 ms and %8% of the levels
it passed emptied without a print that could be matched to them.

Limits: a pattern in the data, not a participant. With the BOOK gutter on, the same three
weights repeat there as a notch.</source>
        <translation>此功能读取: 各价位显示的数量以及按主动方标记的成交。它无法看到
隐藏数量、谁在交易，或从未进入盘口的订单。

标记外观: 深度栏外缘一条细脊线，旁边是代码，
IB 或 SR。形成中 为暗脊线和暗代码，已确认 为完整脊线且代码在
实心底板上，已消退 仅为最暗的脊线。无颜色变化，无方框。

IB (冰山单): 数量降至峰值的 %1%，又回到 %2%，同时离开部分至少 %3%
实际成交。一次此类补单后为形成中；%4 次补单后为已确认，且
成交量至少为曾显示最大数量的 %5 倍。

SR (止损扫单): 买卖盘在 %7 ms 内穿越至少 %6 个价位，且所经过价位中
%8% 被清空，而没有可与之匹配的成交。

局限: 这是数据中的模式，而非某个参与者。开启盘口边栏时，同样的三种
权重会以刻痕形式在那里重复。</translation>
    </message>
    <message>
        <source>Also fixed — a refill arriving later than %1 s is a new order, not
a refill, and a drawdown that mostly did NOT print resets instead
of counting: I read that one as a quote pulled and re-posted, which
is the opposite call. A swept level counts toward the share above
when under %2% of the size resting there printed.</source>
        <translation>另已修正 — 晚于 %1 s 到达的补单是新订单，而非
补单；大部分未成交的回撤会重置而非
计数: 我将其解读为报价撤回后重挂，这
是相反的判断。当挂在该价位的数量成交不足 %2% 时，
被扫过的价位计入上述占比。</translation>
    </message>
    <message>
        <source>A confirmed iceberg fades after %1 s with no new cycle; a confirmed
stop run fades after %2 s without extending. Both clear %3 s after
that. At most %4 marks at once. %5 depth frames of evidence
minimum, always.</source>
        <translation>已确认的冰山单在 %1 s 内无新周期即消退；已确认的
止损扫单在 %2 s 内未延伸即消退。两者在此后 %3 s
清除。同时最多 %4 个标记。始终至少需要 %5 帧深度
证据。</translation>
    </message>
    <message>
        <source>Workflow</source>
        <translation>工作流</translation>
    </message>
    <message>
        <source>Hedge Tape</source>
        <translation>对冲逐笔</translation>
    </message>
    <message>
        <source>Trial Setbacks</source>
        <translation>试验挫折</translation>
    </message>
    <message>
        <source>Catalysts</source>
        <translation>催化剂</translation>
    </message>
    <message>
        <source>Labor Turnover</source>
        <translation>劳动力流动</translation>
    </message>
    <message>
        <source>Growth</source>
        <translation>增长</translation>
    </message>
    <message>
        <source>Labor Market Table</source>
        <translation>劳动力市场表</translation>
    </message>
    <message>
        <source>Consumer Desk</source>
        <translation>消费工作台</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>全球</translation>
    </message>
    <message>
        <source>Ag Balance Desk</source>
        <translation>农产品平衡工作台</translation>
    </message>
    <message>
        <source>Rates &amp; Curve Table</source>
        <translation>利率 &amp; 曲线表</translation>
    </message>
    <message>
        <source>CPI Components</source>
        <translation>CPI 分项</translation>
    </message>
    <message>
        <source>Credit Board</source>
        <translation>信用看板</translation>
    </message>
    <message>
        <source>Rates</source>
        <translation>利率</translation>
    </message>
    <message>
        <source>Sovereign Debt / GDP</source>
        <translation>主权债务 / GDP</translation>
    </message>
    <message>
        <source>EUR Cross Rates</source>
        <translation>EUR 交叉汇率</translation>
    </message>
    <message>
        <source>Fiscal Balance / GDP</source>
        <translation>财政余额 / GDP</translation>
    </message>
    <message>
        <source>Current Account / GDP</source>
        <translation>经常账户 / GDP</translation>
    </message>
    <message>
        <source>Euro Area — Member States</source>
        <translation>欧元区 — 成员国</translation>
    </message>
    <message>
        <source>Emerging Markets</source>
        <translation>新兴市场</translation>
    </message>
    <message>
        <source>Power &amp; Fuels</source>
        <translation>电力 &amp; 燃料</translation>
    </message>
    <message>
        <source>Gas Storage vs 5Y Band</source>
        <translation>天然气库存 vs 5年区间</translation>
    </message>
    <message>
        <source>US Refining Balance</source>
        <translation>美国炼油平衡</translation>
    </message>
    <message>
        <source>Dealer &amp; Funding Plumbing</source>
        <translation>交易商 &amp; 融资管道</translation>
    </message>
    <message>
        <source>Fund Leverage</source>
        <translation>基金杠杆</translation>
    </message>
    <message>
        <source>Positioning</source>
        <translation>持仓</translation>
    </message>
    <message>
        <source>Freight &amp; Trade</source>
        <translation>航运 &amp; 贸易</translation>
    </message>
    <message>
        <source>EU Gas Storage</source>
        <translation>欧盟天然气库存</translation>
    </message>
    <message>
        <source>Gamma by Expiry</source>
        <translation>按到期日的 Gamma</translation>
    </message>
    <message>
        <source>Pin Risk Calendar</source>
        <translation>钉住风险日历</translation>
    </message>
    <message>
        <source>Financial Stress, Decomposed</source>
        <translation>金融压力分解</translation>
    </message>
    <message>
        <source>Fed Liquidity &amp; Risk</source>
        <translation>美联储流动性 &amp; 风险</translation>
    </message>
    <message>
        <source>Treasury Auction Demand</source>
        <translation>国债拍卖需求</translation>
    </message>
    <message>
        <source>Positioning (COT)</source>
        <translation>持仓 (COT)</translation>
    </message>
    <message>
        <source>Oil &amp; Energy Desk</source>
        <translation>原油 &amp; 能源工作台</translation>
    </message>
    <message>
        <source>Heavy Truck Sales</source>
        <translation>重型卡车销量</translation>
    </message>
    <message>
        <source>Freight Activity</source>
        <translation>货运活动</translation>
    </message>
    <message>
        <source>Durable Goods Orders</source>
        <translation>耐用品订单</translation>
    </message>
    <message>
        <source>Core Capex Orders</source>
        <translation>核心资本支出订单</translation>
    </message>
    <message>
        <source>Vehicle Sales</source>
        <translation>汽车销量</translation>
    </message>
    <message>
        <source>Saving Rate</source>
        <translation>储蓄率</translation>
    </message>
    <message>
        <source>PERSONAL SAVING RATE</source>
        <translation>个人储蓄率</translation>
    </message>
    <message>
        <source>State Tax Receipts</source>
        <translation>州税收入</translation>
    </message>
    <message>
        <source>Fiscal</source>
        <translation>财政</translation>
    </message>
    <message>
        <source>Corporate Profits</source>
        <translation>企业利润</translation>
    </message>
    <message>
        <source>Equities</source>
        <translation>股票</translation>
    </message>
    <message>
        <source>Card Delinquency</source>
        <translation>信用卡违约</translation>
    </message>
    <message>
        <source>Credit</source>
        <translation>信用</translation>
    </message>
    <message>
        <source>Debt Service Ratio</source>
        <translation>偿债比率</translation>
    </message>
    <message>
        <source>Revolving Credit</source>
        <translation>循环信贷</translation>
    </message>
    <message>
        <source>Consumer Sentiment</source>
        <translation>消费者信心</translation>
    </message>
    <message>
        <source>Unemployment Rate</source>
        <translation>失业率</translation>
    </message>
    <message>
        <source>Nonfarm Payrolls</source>
        <translation>非农就业</translation>
    </message>
    <message>
        <source>Participation Rate</source>
        <translation>劳动参与率</translation>
    </message>
    <message>
        <source>Hourly Earnings</source>
        <translation>时薪</translation>
    </message>
    <message>
        <source>Disposable Income</source>
        <translation>可支配收入</translation>
    </message>
    <message>
        <source>REAL DISP. INCOME</source>
        <translation>实际可支配收入</translation>
    </message>
    <message>
        <source>Inventory/Sales</source>
        <translation>库存/销售比</translation>
    </message>
    <message>
        <source>Capacity Utilization</source>
        <translation>产能利用率</translation>
    </message>
    <message>
        <source>Trade Balance</source>
        <translation>贸易差额</translation>
    </message>
    <message>
        <source>Mortgage Delinquency</source>
        <translation>抵押贷款违约</translation>
    </message>
    <message>
        <source>Mortgage Rate</source>
        <translation>抵押贷款利率</translation>
    </message>
    <message>
        <source>Dollar Index</source>
        <translation>美元指数</translation>
    </message>
    <message>
        <source>Weekly Activity</source>
        <translation>周度活动</translation>
    </message>
    <message>
        <source>Financial Conditions</source>
        <translation>金融状况</translation>
    </message>
    <message>
        <source>Gasoline Price</source>
        <translation>汽油价格</translation>
    </message>
    <message>
        <source>Avg Weekly Hours</source>
        <translation>平均周工时</translation>
    </message>
    <message>
        <source>Temp Employment</source>
        <translation>临时就业</translation>
    </message>
    <message>
        <source>U-6 Underemployment</source>
        <translation>U-6 不充分就业</translation>
    </message>
    <message>
        <source>Consumer Spending</source>
        <translation>消费支出</translation>
    </message>
    <message>
        <source>Prime Loan Rate</source>
        <translation>最优惠贷款利率</translation>
    </message>
    <message>
        <source>Financial Risk</source>
        <translation>金融风险</translation>
    </message>
    <message>
        <source>FINANCIAL RISK CONDITIONS</source>
        <translation>金融风险状况</translation>
    </message>
    <message>
        <source>Business Sales</source>
        <translation>企业销售</translation>
    </message>
    <message>
        <source>Construction Spending</source>
        <translation>建筑支出</translation>
    </message>
    <message>
        <source>RESI CONSTRUCTION</source>
        <translation>住宅建筑</translation>
    </message>
    <message>
        <source>Going-Private</source>
        <translation>私有化</translation>
    </message>
    <message>
        <source>GOING-PRIVATE WATCH</source>
        <translation>私有化观察</translation>
    </message>
    <message>
        <source>Late Filers</source>
        <translation>逾期申报</translation>
    </message>
    <message>
        <source>Tender Offers</source>
        <translation>要约收购</translation>
    </message>
    <message>
        <source>Passive Stakes</source>
        <translation>被动持股</translation>
    </message>
    <message>
        <source>PASSIVE STAKES (13G)</source>
        <translation>被动持股 (13G)</translation>
    </message>
    <message>
        <source>Drug Shortages</source>
        <translation>药品短缺</translation>
    </message>
    <message>
        <source>Trade Actions</source>
        <translation>贸易措施</translation>
    </message>
    <message>
        <source>TRADE ACTIONS &amp; TARIFFS</source>
        <translation>贸易措施 &amp; 关税</translation>
    </message>
    <message>
        <source>Buyback Tape</source>
        <translation>回购动态</translation>
    </message>
    <message>
        <source>Spin-off Tape</source>
        <translation>分拆动态</translation>
    </message>
    <message>
        <source>Bond Issuance</source>
        <translation>债券发行</translation>
    </message>
    <message>
        <source>Bankruptcy (Ch.11)</source>
        <translation>破产 (Ch.11)</translation>
    </message>
    <message>
        <source>BANKRUPTCY · CH.11</source>
        <translation>破产 · CH.11</translation>
    </message>
    <message>
        <source>Distress</source>
        <translation>困境</translation>
    </message>
    <message>
        <source>Restatements</source>
        <translation>财务重述</translation>
    </message>
    <message>
        <source>Going Concern</source>
        <translation>持续经营疑虑</translation>
    </message>
    <message>
        <source>Material Weakness</source>
        <translation>重大缺陷</translation>
    </message>
    <message>
        <source>Filings Sheet</source>
        <translation>申报汇总表</translation>
    </message>
    <message>
        <source>Deals &amp; Flags</source>
        <translation>交易 &amp; 标记</translation>
    </message>
    <message>
        <source>US Sovereign Debt</source>
        <translation>美国主权债务</translation>
    </message>
    <message>
        <source>US DEBT / GDP</source>
        <translation>美国 债务 / GDP</translation>
    </message>
    <message>
        <source>Japan Sovereign Debt</source>
        <translation>日本主权债务</translation>
    </message>
    <message>
        <source>JAPAN DEBT / GDP</source>
        <translation>日本 债务 / GDP</translation>
    </message>
    <message>
        <source>China Sovereign Debt</source>
        <translation>中国主权债务</translation>
    </message>
    <message>
        <source>CHINA DEBT / GDP</source>
        <translation>中国 债务 / GDP</translation>
    </message>
    <message>
        <source>Germany Sovereign Debt</source>
        <translation>德国主权债务</translation>
    </message>
    <message>
        <source>GERMANY DEBT / GDP</source>
        <translation>德国 债务 / GDP</translation>
    </message>
    <message>
        <source>France Sovereign Debt</source>
        <translation>法国主权债务</translation>
    </message>
    <message>
        <source>FRANCE DEBT / GDP</source>
        <translation>法国 债务 / GDP</translation>
    </message>
    <message>
        <source>Italy Sovereign Debt</source>
        <translation>意大利主权债务</translation>
    </message>
    <message>
        <source>ITALY DEBT / GDP</source>
        <translation>意大利 债务 / GDP</translation>
    </message>
    <message>
        <source>UK Sovereign Debt</source>
        <translation>英国主权债务</translation>
    </message>
    <message>
        <source>UK DEBT / GDP</source>
        <translation>英国 债务 / GDP</translation>
    </message>
    <message>
        <source>Canada Sovereign Debt</source>
        <translation>加拿大主权债务</translation>
    </message>
    <message>
        <source>CANADA DEBT / GDP</source>
        <translation>加拿大 债务 / GDP</translation>
    </message>
    <message>
        <source>Spain Sovereign Debt</source>
        <translation>西班牙主权债务</translation>
    </message>
    <message>
        <source>SPAIN DEBT / GDP</source>
        <translation>西班牙 债务 / GDP</translation>
    </message>
    <message>
        <source>Mexico Sovereign Debt</source>
        <translation>墨西哥主权债务</translation>
    </message>
    <message>
        <source>MEXICO DEBT / GDP</source>
        <translation>墨西哥 债务 / GDP</translation>
    </message>
    <message>
        <source>Turkey Sovereign Debt</source>
        <translation>土耳其主权债务</translation>
    </message>
    <message>
        <source>TURKEY DEBT / GDP</source>
        <translation>土耳其 债务 / GDP</translation>
    </message>
    <message>
        <source>S.Africa Sovereign Debt</source>
        <translation>南非主权债务</translation>
    </message>
    <message>
        <source>S.AFRICA DEBT / GDP</source>
        <translation>南非 债务 / GDP</translation>
    </message>
    <message>
        <source>EUR / USD</source>
        <translation>EUR / USD</translation>
    </message>
    <message>
        <source>EUR / GBP</source>
        <translation>EUR / GBP</translation>
    </message>
    <message>
        <source>EUR / JPY</source>
        <translation>EUR / JPY</translation>
    </message>
    <message>
        <source>EUR / CHF</source>
        <translation>EUR / CHF</translation>
    </message>
    <message>
        <source>EUR / AUD</source>
        <translation>EUR / AUD</translation>
    </message>
    <message>
        <source>EUR / CAD</source>
        <translation>EUR / CAD</translation>
    </message>
    <message>
        <source>EUR / CNY</source>
        <translation>EUR / CNY</translation>
    </message>
    <message>
        <source>EUR / SEK</source>
        <translation>EUR / SEK</translation>
    </message>
    <message>
        <source>EUR / NOK</source>
        <translation>EUR / NOK</translation>
    </message>
    <message>
        <source>EUR / MXN</source>
        <translation>EUR / MXN</translation>
    </message>
    <message>
        <source>EUR / ZAR</source>
        <translation>EUR / ZAR</translation>
    </message>
    <message>
        <source>EUR / TRY</source>
        <translation>EUR / TRY</translation>
    </message>
    <message>
        <source>US Fiscal Balance</source>
        <translation>美国财政余额</translation>
    </message>
    <message>
        <source>US FISCAL BAL</source>
        <translation>美国 财政余额</translation>
    </message>
    <message>
        <source>Japan Fiscal Balance</source>
        <translation>日本财政余额</translation>
    </message>
    <message>
        <source>JAPAN FISCAL BAL</source>
        <translation>日本 财政余额</translation>
    </message>
    <message>
        <source>China Fiscal Balance</source>
        <translation>中国财政余额</translation>
    </message>
    <message>
        <source>CHINA FISCAL BAL</source>
        <translation>中国 财政余额</translation>
    </message>
    <message>
        <source>Germany Fiscal Balance</source>
        <translation>德国财政余额</translation>
    </message>
    <message>
        <source>GERMANY FISCAL BAL</source>
        <translation>德国 财政余额</translation>
    </message>
    <message>
        <source>France Fiscal Balance</source>
        <translation>法国财政余额</translation>
    </message>
    <message>
        <source>FRANCE FISCAL BAL</source>
        <translation>法国 财政余额</translation>
    </message>
    <message>
        <source>Italy Fiscal Balance</source>
        <translation>意大利财政余额</translation>
    </message>
    <message>
        <source>ITALY FISCAL BAL</source>
        <translation>意大利 财政余额</translation>
    </message>
    <message>
        <source>UK Fiscal Balance</source>
        <translation>英国财政余额</translation>
    </message>
    <message>
        <source>UK FISCAL BAL</source>
        <translation>英国 财政余额</translation>
    </message>
    <message>
        <source>Canada Fiscal Balance</source>
        <translation>加拿大财政余额</translation>
    </message>
    <message>
        <source>CANADA FISCAL BAL</source>
        <translation>加拿大 财政余额</translation>
    </message>
    <message>
        <source>Spain Fiscal Balance</source>
        <translation>西班牙财政余额</translation>
    </message>
    <message>
        <source>SPAIN FISCAL BAL</source>
        <translation>西班牙 财政余额</translation>
    </message>
    <message>
        <source>Mexico Fiscal Balance</source>
        <translation>墨西哥财政余额</translation>
    </message>
    <message>
        <source>MEXICO FISCAL BAL</source>
        <translation>墨西哥 财政余额</translation>
    </message>
    <message>
        <source>Turkey Fiscal Balance</source>
        <translation>土耳其财政余额</translation>
    </message>
    <message>
        <source>TURKEY FISCAL BAL</source>
        <translation>土耳其 财政余额</translation>
    </message>
    <message>
        <source>S.Africa Fiscal Balance</source>
        <translation>南非财政余额</translation>
    </message>
    <message>
        <source>S.AFRICA FISCAL BAL</source>
        <translation>南非 财政余额</translation>
    </message>
    <message>
        <source>US Current Account</source>
        <translation>美国经常账户</translation>
    </message>
    <message>
        <source>US CURRENT ACCT</source>
        <translation>美国 经常账户</translation>
    </message>
    <message>
        <source>Japan Current Account</source>
        <translation>日本经常账户</translation>
    </message>
    <message>
        <source>JAPAN CURRENT ACCT</source>
        <translation>日本 经常账户</translation>
    </message>
    <message>
        <source>China Current Account</source>
        <translation>中国经常账户</translation>
    </message>
    <message>
        <source>CHINA CURRENT ACCT</source>
        <translation>中国 经常账户</translation>
    </message>
    <message>
        <source>Germany Current Account</source>
        <translation>德国经常账户</translation>
    </message>
    <message>
        <source>GERMANY CURRENT ACCT</source>
        <translation>德国 经常账户</translation>
    </message>
    <message>
        <source>France Current Account</source>
        <translation>法国经常账户</translation>
    </message>
    <message>
        <source>FRANCE CURRENT ACCT</source>
        <translation>法国 经常账户</translation>
    </message>
    <message>
        <source>Italy Current Account</source>
        <translation>意大利经常账户</translation>
    </message>
    <message>
        <source>ITALY CURRENT ACCT</source>
        <translation>意大利 经常账户</translation>
    </message>
    <message>
        <source>UK Current Account</source>
        <translation>英国经常账户</translation>
    </message>
    <message>
        <source>UK CURRENT ACCT</source>
        <translation>英国 经常账户</translation>
    </message>
    <message>
        <source>Canada Current Account</source>
        <translation>加拿大经常账户</translation>
    </message>
    <message>
        <source>CANADA CURRENT ACCT</source>
        <translation>加拿大 经常账户</translation>
    </message>
    <message>
        <source>Spain Current Account</source>
        <translation>西班牙经常账户</translation>
    </message>
    <message>
        <source>SPAIN CURRENT ACCT</source>
        <translation>西班牙 经常账户</translation>
    </message>
    <message>
        <source>Mexico Current Account</source>
        <translation>墨西哥经常账户</translation>
    </message>
    <message>
        <source>MEXICO CURRENT ACCT</source>
        <translation>墨西哥 经常账户</translation>
    </message>
    <message>
        <source>Turkey Current Account</source>
        <translation>土耳其经常账户</translation>
    </message>
    <message>
        <source>TURKEY CURRENT ACCT</source>
        <translation>土耳其 经常账户</translation>
    </message>
    <message>
        <source>S.Africa Current Account</source>
        <translation>南非经常账户</translation>
    </message>
    <message>
        <source>S.AFRICA CURRENT ACCT</source>
        <translation>南非 经常账户</translation>
    </message>
    <message>
        <source>Euro IP Compare</source>
        <translation>欧元区工业生产对比</translation>
    </message>
    <message>
        <source>EURO IP · DE/FR/IT/ES</source>
        <translation>欧元区工业生产 · DE/FR/IT/ES</translation>
    </message>
    <message>
        <source>Crude Production</source>
        <translation>原油产量</translation>
    </message>
    <message>
        <source>Crude Exports</source>
        <translation>原油出口</translation>
    </message>
    <message>
        <source>Crude Imports</source>
        <translation>原油进口</translation>
    </message>
    <message>
        <source>Refinery Inputs</source>
        <translation>炼厂投入</translation>
    </message>
    <message>
        <source>Cushing Stocks</source>
        <translation>库欣库存</translation>
    </message>
    <message>
        <source>Natural Gas Price</source>
        <translation>天然气价格</translation>
    </message>
    <message>
        <source>Electricity Price</source>
        <translation>电价</translation>
    </message>
    <message>
        <source>ELECTRICITY RETAIL PRICE</source>
        <translation>零售电价</translation>
    </message>
    <message>
        <source>Gasoline Production</source>
        <translation>汽油产量</translation>
    </message>
    <message>
        <source>Distillate Production</source>
        <translation>馏分油产量</translation>
    </message>
    <message>
        <source>Diesel Price</source>
        <translation>柴油价格</translation>
    </message>
    <message>
        <source>Propane Stocks</source>
        <translation>丙烷库存</translation>
    </message>
    <message>
        <source>Business Loan Delinq</source>
        <translation>企业贷款违约</translation>
    </message>
    <message>
        <source>EM Currency Stress</source>
        <translation>新兴市场货币压力</translation>
    </message>
    <message>
        <source>Federal Contracts</source>
        <translation>联邦合同</translation>
    </message>
    <message>
        <source>Defense Contracts</source>
        <translation>国防合同</translation>
    </message>
    <message>
        <source>Federal Grants</source>
        <translation>联邦拨款</translation>
    </message>
    <message>
        <source>NASA / Space</source>
        <translation>NASA / 航天</translation>
    </message>
    <message>
        <source>NASA / SPACE CONTRACTS</source>
        <translation>NASA / 航天合同</translation>
    </message>
    <message>
        <source>Transport Contracts</source>
        <translation>交通合同</translation>
    </message>
    <message>
        <source>Homeland Contracts</source>
        <translation>国土安全合同</translation>
    </message>
    <message>
        <source>Health Contracts</source>
        <translation>卫生合同</translation>
    </message>
    <message>
        <source>Electricity Generation</source>
        <translation>发电量</translation>
    </message>
    <message>
        <source>Nuclear Generation</source>
        <translation>核能发电</translation>
    </message>
    <message>
        <source>Solar Generation</source>
        <translation>太阳能发电</translation>
    </message>
    <message>
        <source>Wind Generation</source>
        <translation>风力发电</translation>
    </message>
    <message>
        <source>Gas Generation</source>
        <translation>燃气发电</translation>
    </message>
    <message>
        <source>Coal Generation</source>
        <translation>燃煤发电</translation>
    </message>
    <message>
        <source>Ethanol Production</source>
        <translation>乙醇产量</translation>
    </message>
    <message>
        <source>Euro-Area Rate</source>
        <translation>欧元区利率</translation>
    </message>
    <message>
        <source>EURO-AREA POLICY RATE</source>
        <translation>欧元区政策利率</translation>
    </message>
    <message>
        <source>UK Rate</source>
        <translation>英国利率</translation>
    </message>
    <message>
        <source>UK POLICY RATE</source>
        <translation>英国政策利率</translation>
    </message>
    <message>
        <source>Japan Rate</source>
        <translation>日本利率</translation>
    </message>
    <message>
        <source>JAPAN POLICY RATE</source>
        <translation>日本政策利率</translation>
    </message>
    <message>
        <source>Canada Rate</source>
        <translation>加拿大利率</translation>
    </message>
    <message>
        <source>CANADA POLICY RATE</source>
        <translation>加拿大政策利率</translation>
    </message>
    <message>
        <source>Australia Rate</source>
        <translation>澳大利亚利率</translation>
    </message>
    <message>
        <source>AUSTRALIA POLICY RATE</source>
        <translation>澳大利亚政策利率</translation>
    </message>
    <message>
        <source>Switzerland Rate</source>
        <translation>瑞士利率</translation>
    </message>
    <message>
        <source>SWITZERLAND POLICY RATE</source>
        <translation>瑞士政策利率</translation>
    </message>
    <message>
        <source>China Rate</source>
        <translation>中国利率</translation>
    </message>
    <message>
        <source>CHINA POLICY RATE</source>
        <translation>中国政策利率</translation>
    </message>
    <message>
        <source>India Rate</source>
        <translation>印度利率</translation>
    </message>
    <message>
        <source>INDIA POLICY RATE</source>
        <translation>印度政策利率</translation>
    </message>
    <message>
        <source>Mexico Rate</source>
        <translation>墨西哥利率</translation>
    </message>
    <message>
        <source>MEXICO POLICY RATE</source>
        <translation>墨西哥政策利率</translation>
    </message>
    <message>
        <source>CP Outstanding</source>
        <translation>商业票据余额</translation>
    </message>
    <message>
        <source>CP Rate (Nonfin)</source>
        <translation>商业票据利率 (非金融)</translation>
    </message>
    <message>
        <source>CP Rate (Fin)</source>
        <translation>商业票据利率 (金融)</translation>
    </message>
    <message>
        <source>CRE Delinquency</source>
        <translation>商业地产贷款违约</translation>
    </message>
    <message>
        <source>Biz Loan Charge-Off</source>
        <translation>企业贷款核销</translation>
    </message>
    <message>
        <source>Mortgage Charge-Off</source>
        <translation>抵押贷款核销</translation>
    </message>
    <message>
        <source>Daily News Sentiment</source>
        <translation>每日新闻情绪</translation>
    </message>
    <message>
        <source>Germany Unemployment Rate</source>
        <translation>德国失业率</translation>
    </message>
    <message>
        <source>Italy Unemployment Rate</source>
        <translation>意大利失业率</translation>
    </message>
    <message>
        <source>Euro-Area Retail Sales</source>
        <translation>欧元区零售销售</translation>
    </message>
    <message>
        <source>China Real GDP Growth</source>
        <translation>中国实际 GDP 增长</translation>
    </message>
    <message>
        <source>India Real GDP Growth</source>
        <translation>印度实际 GDP 增长</translation>
    </message>
    <message>
        <source>Indonesia Real GDP Growth</source>
        <translation>印尼实际 GDP 增长</translation>
    </message>
    <message>
        <source>Turkey CPI Inflation</source>
        <translation>土耳其 CPI 通胀</translation>
    </message>
    <message>
        <source>Brazil CPI Inflation</source>
        <translation>巴西 CPI 通胀</translation>
    </message>
    <message>
        <source>India CPI Inflation</source>
        <translation>印度 CPI 通胀</translation>
    </message>
    <message>
        <source>Brazil Govt Debt / GDP</source>
        <translation>巴西政府债务 / GDP</translation>
    </message>
    <message>
        <source>India Govt Debt / GDP</source>
        <translation>印度政府债务 / GDP</translation>
    </message>
    <message>
        <source>South Africa Current Account / GDP</source>
        <translation>南非经常账户 / GDP</translation>
    </message>
    <message>
        <source>Turkey Current Account / GDP</source>
        <translation>土耳其经常账户 / GDP</translation>
    </message>
    <message>
        <source>South Africa Unemployment Rate</source>
        <translation>南非失业率</translation>
    </message>
    <message>
        <source>Secured Overnight Financing Rate (SOFR)</source>
        <translation>担保隔夜融资利率 (SOFR)</translation>
    </message>
    <message>
        <source>SOFR</source>
        <translation>SOFR</translation>
    </message>
    <message>
        <source>Effective Federal Funds Rate (EFFR)</source>
        <translation>有效联邦基金利率 (EFFR)</translation>
    </message>
    <message>
        <source>Interest on Reserve Balances (IORB)</source>
        <translation>准备金余额利率 (IORB)</translation>
    </message>
    <message>
        <source>Overnight Reverse Repo Award Rate</source>
        <translation>隔夜逆回购利率</translation>
    </message>
    <message>
        <source>30-Day Financial Commercial Paper Rate</source>
        <translation>30 天金融商业票据利率</translation>
    </message>
    <message>
        <source>30-Day Nonfinancial Commercial Paper Rate</source>
        <translation>30 天非金融商业票据利率</translation>
    </message>
    <message>
        <source>Charge-Off Rate · All Loans</source>
        <translation>核销率 · 全部贷款</translation>
    </message>
    <message>
        <source>Charge-Off Rate · Consumer Loans</source>
        <translation>核销率 · 消费贷款</translation>
    </message>
    <message>
        <source>Lending Standards — Large Firms</source>
        <translation>贷款标准 — 大型企业</translation>
    </message>
    <message>
        <source>Lending Standards — Small Firms</source>
        <translation>贷款标准 — 小型企业</translation>
    </message>
    <message>
        <source>10-Year Real Yield (TIPS)</source>
        <translation>10 年期实际收益率 (TIPS)</translation>
    </message>
    <message>
        <source>5Y/5Y Forward Inflation Expectations</source>
        <translation>5Y/5Y 远期通胀预期</translation>
    </message>
    <message>
        <source>Foreign Holdings of US Treasury Debt</source>
        <translation>外国持有美国国债</translation>
    </message>
    <message>
        <source>FOREIGN-HELD US TREASURY DEBT</source>
        <translation>外国持有美国国债</translation>
    </message>
    <message>
        <source>US Real Effective Exchange Rate</source>
        <translation>美国实际有效汇率</translation>
    </message>
    <message>
        <source>China Real Effective Exchange Rate</source>
        <translation>中国实际有效汇率</translation>
    </message>
    <message>
        <source>Private Credit-to-GDP Ratio</source>
        <translation>私人信贷/GDP 比率</translation>
    </message>
    <message>
        <source>Credit-to-GDP Gap</source>
        <translation>信贷/GDP 缺口</translation>
    </message>
    <message>
        <source>CREDIT-TO-GDP GAP (EARLY WARNING)</source>
        <translation>信贷/GDP 缺口 (早期预警)</translation>
    </message>
    <message>
        <source>Turkey Policy Rate</source>
        <translation>土耳其政策利率</translation>
    </message>
    <message>
        <source>Indonesia Policy Rate</source>
        <translation>印尼政策利率</translation>
    </message>
    <message>
        <source>South Africa Policy Rate</source>
        <translation>南非政策利率</translation>
    </message>
    <message>
        <source>WTI Crude Spot</source>
        <translation>WTI 原油现货</translation>
    </message>
    <message>
        <source>Brent Crude Spot</source>
        <translation>布伦特原油现货</translation>
    </message>
    <message>
        <source>Gasoline Crack Spread</source>
        <translation>汽油裂解价差</translation>
    </message>
    <message>
        <source>Lumber Producer Prices</source>
        <translation>木材生产者价格</translation>
    </message>
    <message>
        <source>5Y Inflation Breakeven</source>
        <translation>5年盈亏平衡通胀率</translation>
    </message>
    <message>
        <source>Energy CPI</source>
        <translation>能源 CPI</translation>
    </message>
    <message>
        <source>Food CPI</source>
        <translation>食品 CPI</translation>
    </message>
    <message>
        <source>Shelter CPI</source>
        <translation>住房 CPI</translation>
    </message>
    <message>
        <source>Supercore Services CPI</source>
        <translation>超级核心服务 CPI</translation>
    </message>
    <message>
        <source>Euro-Area Inflation Rate</source>
        <translation>欧元区通胀率</translation>
    </message>
    <message>
        <source>EURO-AREA HICP (YoY)</source>
        <translation>欧元区 HICP (同比)</translation>
    </message>
    <message>
        <source>France Inflation Rate</source>
        <translation>法国通胀率</translation>
    </message>
    <message>
        <source>FRANCE HICP (YoY)</source>
        <translation>法国 HICP (同比)</translation>
    </message>
    <message>
        <source>Spain Inflation Rate</source>
        <translation>西班牙通胀率</translation>
    </message>
    <message>
        <source>SPAIN HICP (YoY)</source>
        <translation>西班牙 HICP (同比)</translation>
    </message>
    <message>
        <source>France Unemployment Rate</source>
        <translation>法国失业率</translation>
    </message>
    <message>
        <source>Euro-Area Industrial Production</source>
        <translation>欧元区工业生产</translation>
    </message>
    <message>
        <source>EURO-AREA INDUSTRIAL OUTPUT</source>
        <translation>欧元区工业产出</translation>
    </message>
    <message>
        <source>Euro-Area Producer Prices</source>
        <translation>欧元区生产者价格</translation>
    </message>
    <message>
        <source>EURO-AREA PPI</source>
        <translation>欧元区 PPI</translation>
    </message>
    <message>
        <source>Germany Industrial Production</source>
        <translation>德国工业生产</translation>
    </message>
    <message>
        <source>GERMANY INDUSTRIAL OUTPUT</source>
        <translation>德国工业产出</translation>
    </message>
    <message>
        <source>France Industrial Production</source>
        <translation>法国工业生产</translation>
    </message>
    <message>
        <source>FRANCE INDUSTRIAL OUTPUT</source>
        <translation>法国工业产出</translation>
    </message>
    <message>
        <source>Italy Industrial Production</source>
        <translation>意大利工业生产</translation>
    </message>
    <message>
        <source>ITALY INDUSTRIAL OUTPUT</source>
        <translation>意大利工业产出</translation>
    </message>
    <message>
        <source>Spain Industrial Production</source>
        <translation>西班牙工业生产</translation>
    </message>
    <message>
        <source>SPAIN INDUSTRIAL OUTPUT</source>
        <translation>西班牙工业产出</translation>
    </message>
    <message>
        <source>Germany Producer Prices</source>
        <translation>德国生产者价格</translation>
    </message>
    <message>
        <source>GERMANY PPI</source>
        <translation>德国 PPI</translation>
    </message>
    <message>
        <source>France Producer Prices</source>
        <translation>法国生产者价格</translation>
    </message>
    <message>
        <source>FRANCE PPI</source>
        <translation>法国 PPI</translation>
    </message>
    <message>
        <source>Italy Producer Prices</source>
        <translation>意大利生产者价格</translation>
    </message>
    <message>
        <source>ITALY PPI</source>
        <translation>意大利 PPI</translation>
    </message>
    <message>
        <source>Spain Producer Prices</source>
        <translation>西班牙生产者价格</translation>
    </message>
    <message>
        <source>SPAIN PPI</source>
        <translation>西班牙 PPI</translation>
    </message>
    <message>
        <source>Germany Inflation Rate</source>
        <translation>德国通胀率</translation>
    </message>
    <message>
        <source>GERMANY HICP (YoY)</source>
        <translation>德国 HICP (同比)</translation>
    </message>
    <message>
        <source>Italy Inflation Rate</source>
        <translation>意大利通胀率</translation>
    </message>
    <message>
        <source>ITALY HICP (YoY)</source>
        <translation>意大利 HICP (同比)</translation>
    </message>
    <message>
        <source>Spain Unemployment Rate</source>
        <translation>西班牙失业率</translation>
    </message>
    <message>
        <source>Grain Barge Movements</source>
        <translation>谷物驳船运量</translation>
    </message>
    <message>
        <source>Transport Services Index</source>
        <translation>运输服务指数</translation>
    </message>
    <message>
        <source>Soybean Export Sales</source>
        <translation>大豆出口销售</translation>
    </message>
    <message>
        <source>Corn Export Sales</source>
        <translation>玉米出口销售</translation>
    </message>
    <message>
        <source>Wheat Export Sales</source>
        <translation>小麦出口销售</translation>
    </message>
    <message>
        <source>Soybean Stocks</source>
        <translation>大豆库存</translation>
    </message>
    <message>
        <source>Corn Stocks</source>
        <translation>玉米库存</translation>
    </message>
    <message>
        <source>Wheat Stocks</source>
        <translation>小麦库存</translation>
    </message>
    <message>
        <source>Advanced-Economies Dollar Index</source>
        <translation>发达经济体美元指数</translation>
    </message>
    <message>
        <source>DOLLAR vs ADVANCED ECONOMIES</source>
        <translation>美元 vs 发达经济体</translation>
    </message>
    <message>
        <source>Private-Sector Debt-Service Ratio</source>
        <translation>私人部门偿债比率</translation>
    </message>
    <message>
        <source>South Korea Policy Rate</source>
        <translation>韩国政策利率</translation>
    </message>
    <message>
        <source>Producer Prices (Final Demand)</source>
        <translation>生产者价格 (最终需求)</translation>
    </message>
    <message>
        <source>Copper Producer Prices</source>
        <translation>铜生产者价格</translation>
    </message>
    <message>
        <source>The last backtest did not produce a result.

%1

Nothing is shown until a run returns real numbers.</source>
        <translation>上次回测未产生结果。

%1

在运行返回真实数字之前不显示任何内容。</translation>
    </message>
    <message>
        <source>No backtest has been run in this session.

Open the Backtest panel, pick or write a strategy and hit Run. It goes to the backtest runner and the result lands here.

I never fill this in with a sample run.</source>
        <translation>本时段尚未运行回测。

打开回测面板，选择或编写策略并点击运行。它会交给回测运行器，结果显示在这里。

我从不用示例运行来填充这里。</translation>
    </message>
    <message>
        <source>Run the strategy once per slow-SMA value across the range and rank them by return, so you can see which periods are robustly profitable rather than trusting a single lucky value. Same real data, no fabrication.</source>
        <translation>在整个范围内对每个慢速 SMA 值各运行一次策略并按收益排名，让你看到哪些周期稳健盈利，而不是相信某个幸运值。同样的真实数据，无伪造。</translation>
    </message>
    <message>
        <source>Split the date range into folds; per fold pair, pick the best slow period on the in-sample window (the sweep range above), then run that winner ONCE on the next window it never saw. The stitched out-of-sample curve is the honest read on whether the edge is real. Runs (folds-1) x (steps+1) real backtests — give it a minute.</source>
        <translation>将日期范围拆分为若干折；每对折中，在样本内窗口 (上方的扫描范围) 选出最佳慢速周期，然后在它从未见过的下一个窗口上只运行该胜出者一次。拼接的样本外曲线才是判断优势是否真实的可靠依据。运行 (折数-1) x (步数+1) 次真实回测 — 请稍等一分钟。</translation>
    </message>
    <message>
        <source>Sweep done: best slow=%1 → %2% return (%3 of %4 values ran). Curve shows the winner. Real data, no fabrication.</source>
        <translation>扫描完成: 最佳 slow=%1 → %2% 收益 (%4 个值中运行了 %3 个)。曲线显示胜出者。真实数据，无伪造。</translation>
    </message>
    <message>
        <source>Sweep: all %1 values failed — try a lower timeframe or smaller periods (not enough bars), or check the strategy.</source>
        <translation>扫描: 全部 %1 个值均失败 — 尝试更低的周期或更小的周期参数 (K线不足)，或检查策略。</translation>
    </message>
    <message>
        <source>Walk-forward done: %1% total OUT-OF-SAMPLE across %2 folds (in-sample winners averaged %3%). The curve only shows windows the optimizer never saw. Real data, no fabrication.</source>
        <translation>滚动前推完成: %2 折合计样本外 %1% (样本内胜出者平均 %3%)。曲线仅显示优化器从未见过的窗口。真实数据，无伪造。</translation>
    </message>
    <message>
        <source>Walk-forward: no out-of-sample fold completed — widen the date range, lower the folds, or use a smaller timeframe.</source>
        <translation>滚动前推: 没有完成任何样本外折 — 扩大日期范围、减少折数，或使用更小的周期。</translation>
    </message>
    <message>
        <source>structure: %1 · holders: 13F-HR (top filers) · named-in-filing: 10-K text · LEI: GLEIF · OFC = offshore financial centre — flag, not verdict</source>
        <translation>结构: %1 · 持有人: 13F-HR (主要申报人) · 申报中提及: 10-K 文本 · LEI: GLEIF · OFC = 离岸金融中心 — 标记，非结论</translation>
    </message>
    <message>
        <source>daily</source>
        <translation>日</translation>
    </message>
    <message>
        <source>weekly</source>
        <translation>周</translation>
    </message>
    <message>
        <source>monthly</source>
        <translation>月</translation>
    </message>
    <message>
        <source>quarterly</source>
        <translation>季</translation>
    </message>
    <message>
        <source>annual</source>
        <translation>年</translation>
    </message>
    <message>
        <source>%1% of this section changed — the filer restructured it; read the split below with that in mind</source>
        <translation>本节 %1% 已变更 — 申报人重组了内容；阅读下方拆分时请留意</translation>
    </message>
    <message>
        <source>Form 4 · %1 buy / %2 sell filings in the 30d open-market window · % Stake = the transaction against that insider&apos;s holding before it</source>
        <translation>Form 4 · 30 天公开市场窗口内 %1 份买入 / %2 份卖出申报 · % 持股 = 该交易相对于该内部人交易前持股的比例</translation>
    </message>
    <message>
        <source>As-filed SEC annuals - peers by the filer&apos;s own SIC code - a dash is a figure the filing did not carry</source>
        <translation>SEC 原始年报 - 按申报人自身 SIC 代码划分同业 - 短横表示申报中未包含的数字</translation>
    </message>
    <message>
        <source>S&amp;P 500 + Nasdaq-100 · 52-wk basis · DIST = % to extreme · click a row to load · not investment advice</source>
        <translation>S&amp;P 500 + Nasdaq-100 · 52 周基准 · DIST = 距极值 % · 点击行加载 · 不构成投资建议</translation>
    </message>
    <message>
        <source>Drug actions + recalls · NEW DRUG / NEW INDICATION = catalysts · firm name as filed (no ticker map)</source>
        <translation>药品审批 + 召回 · 新药 / 新适应症 = 催化剂 · 公司名称按申报原文 (无代码映射)</translation>
    </message>
    <message>
        <source>%1 · %2 of %3 shown · click a name to follow it · right-click to edit MY LIST · V for rows · type to filter, +/- to add or drop</source>
        <translation>%1 · 显示 %3 中的 %2 · 点击名称以关注 · 右键编辑 我的列表 · V 切换行 · 输入以筛选，+/- 添加或移除</translation>
    </message>
    <message>
        <source>%1 · sorted by %2 · %3 shown of %4 · click a name to follow it · right-click to edit MY LIST · type to filter</source>
        <translation>%1 · 按 %2 排序 · 显示 %4 中的 %3 · 点击名称以关注 · 右键编辑 我的列表 · 输入以筛选</translation>
    </message>
    <message>
        <source>Near real-time · penny/sub-$10 · Float amber &lt;20M (squeeze-prone) · RVOL amber &gt;=3x (in play) · click a row to chart it</source>
        <translation>近实时 · 低价股/低于 $10 · 流通股 琥珀色 &lt;20M (易轧空) · RVOL 琥珀色 &gt;=3x (活跃) · 点击行查看图表</translation>
    </message>
    <message>
        <source>Toast + alert cue when a symbol newly matches every condition on a live refresh. An armed scan keeps polling while the panel is hidden.</source>
        <translation>实时刷新时，品种新满足所有条件即弹出提示 + 预警音。已启用的扫描在面板隐藏时仍持续轮询。</translation>
    </message>
    <message>
        <source>+ Condition</source>
        <translation>+ 条件</translation>
    </message>
    <message>
        <source>Alert on hit</source>
        <translation>命中时预警</translation>
    </message>
    <message>
        <source>Universe:</source>
        <translation>范围:</translation>
    </message>
    <message>
        <source>Min |Chg%|:</source>
        <translation>最小 |涨跌%|:</translation>
    </message>
    <message>
        <source>Min Vol:</source>
        <translation>最小成交量:</translation>
    </message>
    <message>
        <source>Sector:</source>
        <translation>板块:</translation>
    </message>
    <message>
        <source>Scan:</source>
        <translation>扫描:</translation>
    </message>
    <message>
        <source>FILTER</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>EQUITY 1D</source>
        <translation>股票 1D</translation>
    </message>
    <message>
        <source>FX 1D</source>
        <translation>外汇 1D</translation>
    </message>
    <message>
        <source>CALM</source>
        <translation>平静</translation>
    </message>
    <message>
        <source>CRISIS</source>
        <translation>危机</translation>
    </message>
    <message>
        <source>STRONG</source>
        <translation>强劲</translation>
    </message>
    <message>
        <source>World Map</source>
        <translation>世界地图</translation>
    </message>
    <message>
        <source>No %1 strike within ±30% of the front forward carries open interest
(nothing to hedge, so nothing to draw)</source>
        <translation>前端远期 ±30% 内没有任何 %1 行权价有持仓量
(无可对冲，故无可绘制)</translation>
    </message>
    <message>
        <source>NEWS FEED</source>
        <translation>新闻流</translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation>筛选:</translation>
    </message>
    <message>
        <source>0 entries</source>
        <translation>0 条</translation>
    </message>
    <message>
        <source>Mark all read</source>
        <translation>全部标为已读</translation>
    </message>
    <message>
        <source>Your preferences were NOT saved: %1 (%2). Nothing was applied; free the file and press OK again, or Cancel.</source>
        <translation>你的偏好设置未保存: %1 (%2)。未应用任何内容；释放该文件后再次按确定，或取消。</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Filter settings…  (name, shortcut, sound)</source>
        <translation>筛选设置…  (名称、快捷键、声音)</translation>
    </message>
    <message>
        <source>Reset only this tab to its factory values. Other tabs keep your changes.</source>
        <translation>仅将此标签页重置为出厂值。其他标签页保留你的更改。</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>恢复默认值</translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Theme change applies immediately; tables, menus and dialogs follow it. The chart follows the Chart theme below; DOM / Footprint / TPO palettes are unchanged.&lt;/small&gt;</source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;主题更改立即生效；表格、菜单和对话框随之变化。图表遵循下方的图表主题；DOM / 足迹图 / TPO 配色不变。&lt;/small&gt;</translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Phosphor-amber on near-black is the house identity; presets stay inside that family. Right-click the main or an extra chart &amp;#8594; Appearance for a per-chart override (grid and replay charts follow the global theme).&lt;/small&gt;</source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;近黑底上的磷光琥珀色是本产品的标识；预设都在该色系内。右键点击主图表或附加图表 &amp;#8594; 外观 可为单个图表覆盖 (网格和回放图表遵循全局主题)。&lt;/small&gt;</translation>
    </message>
    <message>
        <source>Dark is the default. The same switch sits in the top-right corner of the window, and on Ctrl+Shift+L.</source>
        <translation>深色为默认。同一开关位于窗口右上角，也可用 Ctrl+Shift+L。</translation>
    </message>
    <message>
        <source>Phosphor glow on chrome</source>
        <translation>界面磷光辉光</translation>
    </message>
    <message>
        <source>Chart theme</source>
        <translation>图表主题</translation>
    </message>
    <message>
        <source>Off (default): the background hum swells up at launch, then fades to silence so nothing drones during your session.</source>
        <translation>关 (默认): 背景嗡鸣在启动时渐强，然后淡出至静音，交易时段内不会持续嗡嗡作响。</translation>
    </message>
    <message>
        <source>Every sound the terminal makes plays on this device. &apos;System default&apos; follows Windows; picking a device pins the terminal to it (falls back to default if it disappears). Takes effect immediately — you&apos;ll hear a click on the new device.</source>
        <translation>终端发出的所有声音都在此设备上播放。&apos;System default&apos; 跟随 Windows；选择设备会将终端固定到该设备 (若设备消失则回退到默认)。立即生效 — 你会在新设备上听到一声咔哒。</translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Rows are grouped by CATEGORY — the bold rows are per-category mixers (enable + volume × master). Blank file = the built-in cue, or &lt;code&gt;&amp;lt;sound folder&amp;gt;/&amp;lt;event-key&amp;gt;.wav&lt;/code&gt; when a folder is set; events without a built-in stay silent until a file is assigned. Assigned files are loudness-normalized automatically. The SOUND LAB panel (Add Panel → Workflow) browses a whole library, auditions, and bulk-assigns. Sounds you pick load from disk — they are yours and are never bundled into the app.&lt;/small&gt;</source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;行按类别分组 — 粗体行为各类别混音器 (启用 + 音量 × 主音量)。文件为空 = 内置提示音，设置文件夹后则为 &lt;code&gt;&amp;lt;sound folder&amp;gt;/&amp;lt;event-key&amp;gt;.wav&lt;/code&gt;；没有内置音的事件在分配文件前保持静音。分配的文件会自动进行响度标准化。声音实验室面板 (添加面板 → 工作流) 可浏览整个库、试听并批量分配。你选择的声音从磁盘加载 — 它们属于你，从不打包进应用。&lt;/small&gt;</translation>
    </message>
    <message>
        <source>optional — folder with &lt;event&gt;.wav files</source>
        <translation>可选 — 包含 &lt;event&gt;.wav 文件的文件夹</translation>
    </message>
    <message>
        <source>Clear every custom sound-file assignment and the sound folder so the built-in ship sound palette plays. Your enables and volumes are kept.</source>
        <translation>清除所有自定义声音文件分配和声音文件夹，以播放飞船内置的声音配色。你的启用和音量设置会保留。</translation>
    </message>
    <message>
        <source>Enable terminal sounds</source>
        <translation>启用终端声音</translation>
    </message>
    <message>
        <source>Keep the engine-room ambience playing continuously</source>
        <translation>持续播放引擎舱环境音</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>浏览…</translation>
    </message>
    <message>
        <source>Use the ship&apos;s built-in sounds</source>
        <translation>使用飞船内置声音</translation>
    </message>
    <message>
        <source>Comma-separated symbols for the index marquee strip - up to ~8 fit comfortably. Changes take effect immediately.</source>
        <translation>指数跑马灯条的品种，逗号分隔 - 大约可舒适容纳 8 个。更改立即生效。</translation>
    </message>
    <message>
        <source>Which clock every timestamp in the terminal displays - the chart time axis, crosshair, tapes and window clocks. Display only: session opens, closes and resets always follow the exchange.</source>
        <translation>终端中所有时间戳使用的时钟 - 图表时间轴、十字光标、逐笔和窗口时钟。仅影响显示: 时段开盘、收盘和重置始终遵循交易所。</translation>
    </message>
    <message>
        <source>IANA name, e.g. Europe/Brussels</source>
        <translation>IANA 名称，例如 Europe/Brussels</translation>
    </message>
    <message>
        <source>Show Quorvane on my Discord profile (not available in this build)</source>
        <translation>在我的 Discord 资料中显示 Quorvane (本版本不可用)</translation>
    </message>
    <message>
        <source>The port I listen on. Change it if something else already has this one — I&apos;ll tell you below if I can&apos;t open it.</source>
        <translation>我监听的端口。如果已有其他程序占用此端口，请更改 — 如果无法打开，我会在下方告诉你。</translation>
    </message>
    <message>
        <source>Must be plain http to 127.0.0.1 or ::1 with a port. Not a hostname — a name can be re-pointed off this machine later and your alerts would follow it.</source>
        <translation>必须是使用端口的明文 http 指向 127.0.0.1 或 ::1。不能是主机名 — 名称以后可能被重新指向本机之外，你的预警也会随之转发。</translation>
    </message>
    <message>
        <source>A hold this long with no release is treated as a stuck pad and let go. A taped-down pad, a dropped note-off and a real long hold look identical on the wire.</source>
        <translation>按住这么久仍未释放即视为卡住的打击垫并将其释放。被胶带粘住的打击垫、丢失的 note-off 和真正的长按在信号上看起来完全一样。</translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Pick what the pad should do, press Learn, then hit the pad. A pad runs the command exactly the way clicking it does — every ARM, risk cap and lockout still applies, and no pad can arm anything. Order pads additionally need the dead-man pad held down; it lets go the moment you do, if the controller is unplugged, or if it is held past the ceiling. Mappings save as you make them — there is no OK to press on this tab.&lt;/small&gt;</source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;选择打击垫要执行的操作，按学习，然后敲击打击垫。打击垫执行命令的方式与点击完全相同 — 所有启用、风险上限和锁定仍然适用，且任何打击垫都不能启用任何东西。下单打击垫还需要按住安全打击垫；你松开时、控制器被拔出时或按住超过上限时，它会立即释放。映射在你创建时即保存 — 此标签页没有确定按钮。&lt;/small&gt;</translation>
    </message>
    <message>
        <source>Learn pad…</source>
        <translation>学习打击垫…</translation>
    </message>
    <message>
        <source>Press a pad…  (cancel)</source>
        <translation>请按一个打击垫…  (取消)</translation>
    </message>
    <message>
        <source>Listen to a MIDI controller</source>
        <translation>监听 MIDI 控制器</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>重新扫描</translation>
    </message>
    <message>
        <source>Unmap</source>
        <translation>取消映射</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>&lt;small style=&apos;color:%1&apos;&gt;Double-click a Shortcut cell to edit. Format: &lt;code&gt;Ctrl+Shift+X&lt;/code&gt;, &lt;code&gt;Alt+F4&lt;/code&gt;, &lt;code&gt;F12&lt;/code&gt;. Clear a cell to unbind. Changes apply immediately on OK.&lt;/small&gt;</source>
        <translation>&lt;small style=&apos;color:%1&apos;&gt;双击快捷键单元格进行编辑。格式: &lt;code&gt;Ctrl+Shift+X&lt;/code&gt;、&lt;code&gt;Alt+F4&lt;/code&gt;、&lt;code&gt;F12&lt;/code&gt;。清空单元格即解除绑定。点击确定后立即生效。&lt;/small&gt;</translation>
    </message>
    <message>
        <source>Fitted from your own closed trades before today; nothing is stated until there are 5 sessions and 30 trades. A run of entries far faster than your median gap, a size right after a loss well above your size after past losses, or more order moves on one trade than 9 in 10 of yours is shown on the status bar, and what is stated at an entry is kept on that trade. Nothing is blocked.</source>
        <translation>根据你今天之前的已平仓交易拟合；在满 5 个时段和 30 笔交易之前不作任何判断。入场频率远快于你的中位间隔、亏损后立即使用远大于你以往亏损后的仓位，或单笔交易的改单次数多于你 90% 的交易，都会显示在状态栏上，入场时作出的判断会保存在该交易上。不会阻止任何操作。</translation>
    </message>
    <message>
        <source>ES = 2.50
NQ = 2.50
CL = 2.75</source>
        <translation>ES = 2.50
NQ = 2.50
CL = 2.75</translation>
    </message>
    <message>
        <source>One SYMBOL = RATE per line. Rate is your all-in cost per contract PER SIDE (a round turn costs twice this), in account currency. Dated codes resolve to their root, so ES covers ESZ5.

Used only when your broker does not report the commission on the fill itself. A symbol with neither is journaled at 0 and marked UNKNOWN — the Report Card says so instead of calling it free.</source>
        <translation>每行一个 品种 = 费率。费率是每张合约每边的全包成本 (一次往返为其两倍)，以账户货币计。带月份的代码解析为其根代码，因此 ES 涵盖 ESZ5。

仅在券商未在成交回报中报告佣金时使用。两者都没有的品种按 0 记入日志并标记为未知 — 成绩单会如实说明，而不是称其为免费。</translation>
    </message>
    <message>
        <source>Cost per contract, per side. Broker-reported commissions always win; anything unlisted is journaled as unknown, never as free.</source>
        <translation>每张合约每边的成本。券商报告的佣金始终优先；未列出的一律记为未知，绝不记为免费。</translation>
    </message>
    <message>
        <source>Speak a test line through the selected speech engine + voice (uses your current, unsaved pick).</source>
        <translation>通过所选语音引擎 + 声音朗读一行测试文字 (使用你当前未保存的选择)。</translation>
    </message>
    <message>
        <source>Voice commands (push-to-talk)</source>
        <translation>语音命令 (按键通话)</translation>
    </message>
    <message>
        <source>Hands-free (wake word)</source>
        <translation>免提 (唤醒词)</translation>
    </message>
    <message>
        <source>Voice assistant (AI co-pilot)</source>
        <translation>语音助手 (AI 副驾驶)</translation>
    </message>
    <message>
        <source>Hear the ship ›</source>
        <translation>试听飞船 ›</translation>
    </message>
    <message>
        <source>RE-SIM</source>
        <translation>重新模拟</translation>
    </message>
    <message>
        <source>What a crash report carries: the error line, up to 14 stack frames, the app version and the OS version. Never your log file, your positions or a memory dump. Change this anytime in Settings.</source>
        <translation>崩溃报告包含的内容: 错误行、最多 14 个堆栈帧、应用版本和操作系统版本。绝不包含你的日志文件、持仓或内存转储。可随时在设置中更改。</translation>
    </message>
    <message>
        <source>Quorvane Ravoziv has closed unexpectedly %1 times that I haven&apos;t asked you about. The newest was on %2. I&apos;d like to see why.</source>
        <translation>Quorvane Ravoziv 已意外关闭 %1 次，我还没有询问过你。最近一次在 %2。我想查明原因。</translation>
    </message>
    <message>
        <source>  TF </source>
        <translation>  周期 </translation>
    </message>
    <message>
        <source>Feed idle</source>
        <translation>数据源空闲</translation>
    </message>
    <message>
        <source>Message Monitor — this session</source>
        <translation>消息监视器 — 本时段</translation>
    </message>
    <message>
        <source>Your earlier layout was saved before this version reset it — Window ▸ Restore Previous Workspace brings it back.</source>
        <translation>你之前的布局已在本版本重置它之前保存 — 窗口 ▸ 恢复之前的工作区 可将其找回。</translation>
    </message>
    <message>
        <source>Same layout every launch. Your previous arrangement was saved — Window ▸ Restore Previous Workspace brings it back, and Preferences ▸ General ▸ Opening layout changes or switches this off.</source>
        <translation>每次启动使用相同布局。你之前的排列已保存 — 窗口 ▸ 恢复之前的工作区 可将其找回，偏好设置 ▸ 常规 ▸ 启动布局 可更改或关闭此功能。</translation>
    </message>
    <message>
        <source>What this terminal actually runs on. Every surface shows its own freshness; this page says where the data comes from and what I pay for, in one place.</source>
        <translation>本终端实际运行的数据基础。每个界面都显示各自的新鲜度；本页在一处说明数据来自哪里以及我为哪些付费。</translation>
    </message>
    <message>
        <source>And the standing rule everywhere: when a surface cannot get real data, it shows an honest empty state. Nothing in this terminal is ever simulated or back-filled to look alive.</source>
        <translation>以及处处适用的规则: 当某个界面无法获取真实数据时，它会如实显示空状态。本终端中的任何内容都不会被模拟或回填以显得活跃。</translation>
    </message>
    <message>
        <source>Log Viewer</source>
        <translation>日志查看器</translation>
    </message>
    <message>
        <source>Severity:</source>
        <translation>严重级别:</translation>
    </message>
    <message>
        <source>0 lines</source>
        <translation>0 行</translation>
    </message>
    <message>
        <source>Open in Explorer</source>
        <translation>在资源管理器中打开</translation>
    </message>
    <message>
        <source>Clear View</source>
        <translation>清空视图</translation>
    </message>
    <message>
        <source>Paste the sign-in code first — the field was empty.</source>
        <translation>请先粘贴登录代码 — 该字段为空。</translation>
    </message>
    <message>
        <source>The lock is one-way for today: raising the limit or disabling the lockout does not release it. Cancels, exits and F2 FLATTEN ALL stay available. Every ladder starts SAFE next session.</source>
        <translation>今天的锁定是单向的: 提高限额或禁用锁定都不会解除它。撤单、出场和 F2 全部平仓仍可用。下个时段每个阶梯都从安全状态开始。</translation>
    </message>
    <message>
        <source>DAILY LOSS LIMIT</source>
        <translation>每日亏损限额</translation>
    </message>
    <message>
        <source>LOCKED</source>
        <translation>已锁定</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Pick a role-based workspace</source>
        <translation>选择基于角色的工作区</translation>
    </message>
    <message>
        <source>Each template opens a curated panel set. Your existing panels stay open — templates are additive, not destructive. The tile beside each name sketches the layout as it last applied on this machine — blank until you&apos;ve used it here.</source>
        <translation>每个模板打开一组精选面板。你现有的面板保持打开 — 模板是叠加的，不具破坏性。每个名称旁的图块勾勒出该布局在本机上最后一次应用时的样子 — 在你于此使用之前为空白。</translation>
    </message>
    <message>
        <source>Restore the workspace layout saved the last time something replaced it — a version change, or the fixed opening desk taking over? Restart the terminal afterwards to land on it.</source>
        <translation>恢复上次被替换时保存的工作区布局 — 因版本变更，或固定启动桌面接管？之后请重启终端以进入该布局。</translation>
    </message>
    <message>
        <source>Your previous workspace was restored, and the terminal will open on it from now on instead of the fixed opening desk. Please restart Quorvane Ravoziv to see it.</source>
        <translation>你之前的工作区已恢复，终端今后将以它启动，而非固定启动桌面。请重启 Quorvane Ravoziv 查看。</translation>
    </message>
    <message>
        <source>No clean window at that moment: it sits in a data hole, the first minutes of a session, or a contract roll.</source>
        <translation>该时刻没有干净的窗口: 它处于数据空洞、时段开始的最初几分钟，或合约换月期间。</translation>
    </message>
    <message>
        <source>+15 MIN</source>
        <translation>+15 分钟</translation>
    </message>
    <message>
        <source>+60 MIN</source>
        <translation>+60 分钟</translation>
    </message>
    <message>
        <source>BEST CLOSE</source>
        <translation>最佳收盘</translation>
    </message>
    <message>
        <source>WORST CLOSE</source>
        <translation>最差收盘</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>回放</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>速度:</translation>
    </message>
    <message>
        <source>Pick the line and the moment it fires, then RUN. The study runs on this chart&apos;s symbol and timeframe over recorded bars, and each firing is measured against every bar.</source>
        <translation>选择指标线及其触发时机，然后点击运行。指标在本图表的品种和周期上对录制的K线运行，每次触发都与每根K线对照衡量。</translation>
    </message>
    <message>
        <source>LOOK-AHEAD: %1 of %2 sampled firings came out different on only the bars up to them. The study repaints or depends on how much history is loaded, so these results overstate what you would have seen live.</source>
        <translation>前视偏差: %2 次抽样触发中有 %1 次在仅使用截至当时的K线时结果不同。该指标会重绘或依赖加载的历史长度，因此这些结果高估了你在实盘中会看到的效果。</translation>
    </message>
    <message>
        <source>Moves are points from the close of the bar that fired, signed so + went your way; the %1-bar horizon is %2. MFE and MAE are the median best and worst move inside it. Each horizon counts one firing at a time and skips session breaks; ALL BARS is every bar of the same sample, read the same way. Live book, tape and gamma are not available on past bars.</source>
        <translation>波动为自触发K线收盘起的点数，带符号，+ 表示对你有利；%1 根K线的期限为 %2。MFE 和 MAE 是期限内最佳和最差波动的中位数。每个期限一次计一次触发，并跳过时段间隔；所有K线 是同一样本的每根K线，以相同方式读取。历史K线上没有实时盘口、逐笔和 gamma。</translation>
    </message>
    <message>
        <source>A crash report from %1 is on this machine. Attach it and I get the stack that failed instead of guessing. It goes into the box above first, so you see it before you send it.</source>
        <translation>本机上有一份来自 %1 的崩溃报告。附上它，我就能获得出错的堆栈，而不必猜测。它会先放入上方的框中，你在发送前可以看到。</translation>
    </message>
    <message>
        <source>%1 crash reports are on this machine, the newest from %2. Attach them and I get the stacks that failed instead of guessing. They go into the box above first, so you see them before you send them.</source>
        <translation>本机上有 %1 份崩溃报告，最新的来自 %2。附上它们，我就能获得出错的堆栈，而不必猜测。它们会先放入上方的框中，你在发送前可以看到。</translation>
    </message>
    <message>
        <source>Describe what happened. The system info below is included automatically. Click &quot;Send Report&quot; to send it straight to me (a copy is also placed on your clipboard).</source>
        <translation>描述发生了什么。下方的系统信息会自动包含。点击 &quot;发送报告&quot; 直接发送给我 (副本也会放到你的剪贴板)。</translation>
    </message>
    <message>
        <source>DONE</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>Double-click: restyle (color / width / line style) — the same style set as the chart&apos;s right-click menu.</source>
        <translation>双击: 重设样式 (颜色 / 宽度 / 线型) — 与图表右键菜单相同的样式集。</translation>
    </message>
    <message>
        <source>Show/hide lives on the chart legend&apos;s eye — the chart has no external toggle yet, so this cell only reports.</source>
        <translation>显示/隐藏由图表图例上的眼睛图标控制 — 图表尚无外部开关，因此此单元格仅作显示。</translation>
    </message>
    <message>
        <source>DRAWINGS</source>
        <translation>画线</translation>
    </message>
    <message>
        <source>MUTED</source>
        <translation>已静音</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>开</translation>
    </message>
    <message>
        <source>STUDIES</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>Order %1 (%2 %3 %4) may or may not be working at the broker. Look it up on the broker&apos;s own screen: is it working there?</source>
        <translation>订单 %1 (%2 %3 %4) 在券商处可能仍在工作，也可能没有。请在券商自己的界面上查询: 它在那里是否在工作？</translation>
    </message>
    <message>
        <source>Reset this session&apos;s FIX message numbers to 1? Do this only after your broker has agreed to reset its side too; otherwise the broker will refuse or misread the next messages. The old file is kept beside the new one.</source>
        <translation>将本时段的 FIX 消息序号重置为 1？仅在券商同意也重置其一方后才这样做；否则券商会拒绝或误读后续消息。旧文件会保留在新文件旁边。</translation>
    </message>
    <message>
        <source>— LIVE broker positions NOT touched (live flatten routing is not wired; use the broker)</source>
        <translation>— 实盘券商持仓未被触及 (实盘平仓路由尚未接通；请使用券商平台)</translation>
    </message>
    <message>
        <source>Paper fills on the live tape, at the levels Veylor calls. Simulated results, %1, not advice.</source>
        <translation>在实时逐笔上按 Veylor 喊出的价位模拟成交。模拟结果，%1，不构成建议。</translation>
    </message>
    <message>
        <source>Clear every desk trade from the record and start the count again from now? The journal keeps its entries. An open trade blocks this until it closes.</source>
        <translation>从记录中清除所有工作台交易，并从现在起重新计数？日志保留其条目。存在未平仓交易时此操作会被阻止，直到其平仓。</translation>
    </message>
    <message>
        <source>%1 × %2 on paper, done for the day at %3 pts, %4. Arm it and every round trip lands in the journal with a note.</source>
        <translation>模拟 %1 × %2，当天在 %3 点收工，%4。启用后，每笔往返交易都会带备注记入日志。</translation>
    </message>
    <message>
        <source>The OS keychain refused the credentials (%1): kept for this session only — you will be asked again after a restart.</source>
        <translation>操作系统钥匙串拒绝了凭据 (%1): 仅在本时段保留 — 重启后会再次询问你。</translation>
    </message>
    <message>
        <source>Cannot save: the password would cross the network in clear text — tick Use TLS for a host off this machine</source>
        <translation>无法保存: 密码将以明文通过网络传输 — 对于本机以外的主机请勾选使用 TLS</translation>
    </message>
    <message>
        <source>BROKER CONNECTIONS</source>
        <translation>券商连接</translation>
    </message>
    <message>
        <source>Validate credentials. Does not save changes to broker.json.</source>
        <translation>验证凭据。不会将更改保存到 broker.json。</translation>
    </message>
    <message>
        <source>Stop the live data session for this connection.</source>
        <translation>停止此连接的实时数据会话。</translation>
    </message>
    <message>
        <source>Equities need a real venue (e.g. NASDAQ for the deep book). Futures: leave BLANK for aggregated depth — a venue here is the most common first-run misconfig.</source>
        <translation>股票需要真实的交易场所 (例如深度盘口用 NASDAQ)。期货: 留空以获取聚合深度 — 在此填写场所是最常见的首次运行配置错误。</translation>
    </message>
    <message>
        <source>Rithmic connectivity is in active development — pending certification. I&apos;m working on bringing it online; it will unlock here automatically once approved.</source>
        <translation>Rithmic 连接正在积极开发中 — 等待认证。我正在努力让它上线；获批后会在此自动解锁。</translation>
    </message>
    <message>
        <source>Save &amp;&amp; Reconnect</source>
        <translation>保存并重新连接</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>MARKET DATA</source>
        <translation>行情数据</translation>
    </message>
    <message>
        <source>EXECUTION — COMING SOON</source>
        <translation>交易执行 — 即将推出</translation>
    </message>
    <message>
        <source>Each plant maintains its own connection + recovery state. Use the Broker menu to reconnect individual plants.

Settings live in broker.json; the password lives in your OS keychain.</source>
        <translation>每个服务器维护自己的连接 + 恢复状态。使用券商菜单可重新连接单个服务器。

设置保存在 broker.json 中；密码保存在操作系统钥匙串中。</translation>
    </message>
    <message>
        <source>Show secret</source>
        <translation>显示密钥</translation>
    </message>
    <message>
        <source>Testnet / demo (where the venue offers one)</source>
        <translation>测试网 / 模拟 (若交易场所提供)</translation>
    </message>
    <message>
        <source>Today this monitors balance + positions — live order execution is coming. A READ-scope key is enough for now; NEVER enable Withdraw. Your secret (and OKX passphrase) are signed on-device and stored in the OS keychain; they never touch Quorvane servers.</source>
        <translation>目前此功能监控余额 + 持仓 — 实盘下单即将推出。目前只读权限的密钥即可；切勿启用提现。你的密钥 (以及 OKX 密码短语) 在本机签名并存储在操作系统钥匙串中；它们从不接触 Quorvane 服务器。</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>显示密码</translation>
    </message>
    <message>
        <source>Use TLS</source>
        <translation>使用 TLS</translation>
    </message>
    <message>
        <source>Enable off-hours reconnect gate</source>
        <translation>启用非交易时段重连闸门</translation>
    </message>
    <message>
        <source>Monday–Thursday continuous (00:00–24:00)</source>
        <translation>周一至周四连续 (00:00–24:00)</translation>
    </message>
    <message>
        <source>Each expiry read on its own with the chart&apos;s wall rules. Option data is delayed 15 minutes; net gamma is a model sign, not dollars.</source>
        <translation>每个到期日按图表的墙位规则单独读取。期权数据延迟 15 分钟；净 gamma 是模型符号，而非美元金额。</translation>
    </message>
    <message>
        <source>Market Clock</source>
        <translation>市场时钟</translation>
    </message>
    <message>
        <source>Order Entry</source>
        <translation>下单</translation>
    </message>
    <message>
        <source>PLACE BUY ORDER</source>
        <translation>下买单</translation>
    </message>
    <message>
        <source>PLACE SELL ORDER</source>
        <translation>下卖单</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>买入</translation>
    </message>
    <message>
        <source>Sell</source>
        <translation>卖出</translation>
    </message>
    <message>
        <source>Place Order</source>
        <translation>下单</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Filled</source>
        <translation>已成交</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>限价</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>TIF</source>
        <translation>TIF</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Orders</source>
        <translation>订单</translation>
    </message>
    <message>
        <source>Positions</source>
        <translation>持仓</translation>
    </message>
    <message>
        <source>Selected:</source>
        <translation>已选:</translation>
    </message>
    <message>
        <source>Portfolio PnL: —</source>
        <translation>组合盈亏: —</translation>
    </message>
    <message>
        <source>Order NOT sent — the attached broker route cannot carry a bracket; nothing was routed</source>
        <translation>订单未发送 — 所连接的券商路由无法承载括号单；未路由任何内容</translation>
    </message>
    <message>
        <source>Time &amp; Sales</source>
        <translation>逐笔成交 (Time &amp; Sales)</translation>
    </message>
    <message>
        <source>0 live</source>
        <translation>0 实时</translation>
    </message>
    <message>
        <source>+ New</source>
        <translation>+ 新建</translation>
    </message>
    <message>
        <source>Apply to Order Entry →</source>
        <translation>应用到下单 →</translation>
    </message>
    <message>
        <source>Sized Position</source>
        <translation>已计算仓位</translation>
    </message>
    <message>
        <source>Validated</source>
        <translation>已验证</translation>
    </message>
    <message>
        <source>✓ Commit Plan</source>
        <translation>✓ 提交计划</translation>
    </message>
    <message>
        <source>Mark Taken</source>
        <translation>标记为已执行</translation>
    </message>
    <message>
        <source>Mark Skipped</source>
        <translation>标记为已跳过</translation>
    </message>
    <message>
        <source>Let this panel move the position&apos;s protective stop to the computed level. It only ever tightens — never loosens — and it stops on the first refusal.</source>
        <translation>允许此面板将持仓的保护性止损移动到计算出的价位。它只会收紧 — 绝不放宽 — 并在首次被拒绝时停止。</translation>
    </message>
    <message>
        <source>Long</source>
        <translation>做多</translation>
    </message>
    <message>
        <source>Short</source>
        <translation>做空</translation>
    </message>
    <message>
        <source>Trail working stop</source>
        <translation>跟踪挂单止损</translation>
    </message>
    <message>
        <source>Distance: —</source>
        <translation>距离: —</translation>
    </message>
    <message>
        <source>RUNNING</source>
        <translation>运行中</translation>
    </message>
    <message>
        <source>PAUSED</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>START</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>%1 refused — daily loss limit hit. Exits, cancels and F2 flatten stay available; trading unlocks at the 18:00-ET session.</source>
        <translation>%1 被拒绝 — 已触及每日亏损限额。出场、撤单和 F2 平仓仍可用；交易在 18:00-ET 时段解锁。</translation>
    </message>
    <message>
        <source>RISK LOCKED</source>
        <translation>风险已锁定</translation>
    </message>
    <message>
        <source>RISK</source>
        <translation>风险</translation>
    </message>
    <message>
        <source>RISK CAP</source>
        <translation>风险上限</translation>
    </message>
    <message>
        <source>Order refused — order %1 on %2 is unknown (it may be working at the broker). Settle it first: the broker&apos;s own screen says whether it is working.</source>
        <translation>订单被拒绝 — %2 上的订单 %1 状态未知 (可能在券商处工作)。请先处理它: 券商自己的界面会显示它是否在工作。</translation>
    </message>
    <message>
        <source>A fill on order %1 could not be written to the journal. Check the position on the broker&apos;s own screen.</source>
        <translation>订单 %1 的一笔成交无法写入日志。请在券商自己的界面上检查持仓。</translation>
    </message>
    <message>
        <source>Your broker used execution id %1 for a fill on order %2 (%3 %4 @ %5), but the same id was already booked for order %6 (%7 @ %8). I booked the new fill as its own. Check both orders on the broker&apos;s own screen: a broker that restarted its counter reuses ids.</source>
        <translation>你的券商对订单 %2 (%3 %4 @ %5) 的一笔成交使用了执行 id %1，但同一 id 已记入订单 %6 (%7 @ %8)。我将新成交单独记账。请在券商自己的界面上检查这两个订单: 重启过计数器的券商会重复使用 id。</translation>
    </message>
    <message>
        <source>The broker %1 a fill (%2) on order %3 that I had not booked; nothing was reversed. Check the position on the broker&apos;s own screen.</source>
        <translation>券商%1了订单 %3 上一笔我未记账的成交 (%2)；未冲销任何内容。请在券商自己的界面上检查持仓。</translation>
    </message>
    <message>
        <source>Your broker reported order %1 in a state I do not know (%2). I no longer show it as working — check it on the broker&apos;s own screen.</source>
        <translation>你的券商报告订单 %1 处于我不认识的状态 (%2)。我不再将其显示为工作中 — 请在券商自己的界面上检查。</translation>
    </message>
    <message>
        <source>Your broker refused a %1 for order %2 that I do not know (%3). Check your orders on the broker&apos;s own screen.</source>
        <translation>你的券商拒绝了针对我不认识的订单 %2 的 %1 (%3)。请在券商自己的界面上检查你的订单。</translation>
    </message>
    <message>
        <source>Your broker refused to change order %1 (%2). The original order is unchanged and STILL WORKING at the broker.</source>
        <translation>你的券商拒绝修改订单 %1 (%2)。原订单未改变，并且仍在券商处工作。</translation>
    </message>
    <message>
        <source>These orders were sent before the terminal stopped and nothing has answered them since: %1. I don&apos;t know whether they are working at the broker. They show as unknown in the orders panel, and I send no new order on their symbols until the broker answers or you settle them.</source>
        <translation>这些订单在终端停止前已发送，此后没有任何回应: %1。我不知道它们是否在券商处工作。它们在订单面板中显示为未知，在券商回应或你处理它们之前，我不会在这些品种上发送新订单。</translation>
    </message>
    <message>
        <source>Click any button above. Each call&apos;s result + every engine event lands here, newest at the bottom.</source>
        <translation>点击上方任意按钮。每次调用的结果 + 所有引擎事件都显示在这里，最新的在底部。</translation>
    </message>
    <message>
        <source>Stop everything playing right now — auditions included. A double-clicked 6-minute bed must have an off switch.</source>
        <translation>立即停止所有正在播放的声音 — 包括试听。双击的 6 分钟背景音必须有关闭开关。</translation>
    </message>
    <message>
        <source>No sound folder selected — click Change… to choose one.</source>
        <translation>未选择声音文件夹 — 点击更改… 进行选择。</translation>
    </message>
    <message>
        <source>Scanning library…</source>
        <translation>正在扫描库…</translation>
    </message>
    <message>
        <source>OGG — not decodable by the audio engine; convert to wav/flac/mp3 to assign.</source>
        <translation>OGG — 音频引擎无法解码；请转换为 wav/flac/mp3 后再分配。</translation>
    </message>
    <message>
        <source>ogg!</source>
        <translation>ogg!</translation>
    </message>
    <message>
        <source>Assign via Import manifest… (ambient section) or Settings; toggle via the ♪ chip&apos;s right-click menu.</source>
        <translation>通过导入清单… (环境音部分) 或设置进行分配；通过 ♪ 标签的右键菜单切换。</translation>
    </message>
    <message>
        <source>Pick a library file first.</source>
        <translation>请先选择一个库文件。</translation>
    </message>
    <message>
        <source>OGG is not decodable by the audio engine — convert to wav/flac/mp3.</source>
        <translation>音频引擎无法解码 OGG — 请转换为 wav/flac/mp3。</translation>
    </message>
    <message>
        <source>No audio — terminal sounds are disabled (Settings → Audio) or the audio device is unavailable.</source>
        <translation>无音频 — 终端声音已禁用 (设置 → 音频) 或音频设备不可用。</translation>
    </message>
    <message>
        <source>Pick the target EVENT on the right first.</source>
        <translation>请先在右侧选择目标事件。</translation>
    </message>
    <message>
        <source>Pick a library file on the left first.</source>
        <translation>请先在左侧选择一个库文件。</translation>
    </message>
    <message>
        <source>Assignment failed — file unreadable?</source>
        <translation>分配失败 — 文件无法读取？</translation>
    </message>
    <message>
        <source>Pick an event on the right first.</source>
        <translation>请先在右侧选择一个事件。</translation>
    </message>
    <message>
        <source>Nothing audible — no cue assigned, or terminal sounds are disabled (Settings → Audio).</source>
        <translation>没有可听到的声音 — 未分配提示音，或终端声音已禁用 (设置 → 音频)。</translation>
    </message>
    <message>
        <source>Nothing assigned — nothing to normalize.</source>
        <translation>未分配任何内容 — 无需标准化。</translation>
    </message>
    <message>
        <source>SOUND LAB</source>
        <translation>声音实验室</translation>
    </message>
    <message>
        <source>%1 proposed mapping(s). Missing/undecodable files are rejected automatically; uncheck any row to skip it.</source>
        <translation>%1 个建议映射。缺失/无法解码的文件会被自动拒绝；取消勾选任意行即可跳过。</translation>
    </message>
    <message>
        <source>No sound pack found yet.</source>
        <translation>尚未找到声音包。</translation>
    </message>
    <message>
        <source>The audio engine has no vorbis decoder — convert to wav/flac/mp3 and re-import.</source>
        <translation>音频引擎没有 vorbis 解码器 — 请转换为 wav/flac/mp3 后重新导入。</translation>
    </message>
    <message>
        <source>Import canceled — nothing applied.</source>
        <translation>导入已取消 — 未应用任何内容。</translation>
    </message>
    <message>
        <source>Ambient bed ARMED — silent until you assign a bed in the Sound Lab, then it starts</source>
        <translation>环境背景音已启用 — 在声音实验室分配背景音之前保持静音，之后开始播放</translation>
    </message>
    <message>
        <source>Squawk ON — fills, stops and alert breaks are spoken (tune in Settings → Voice)</source>
        <translation>播报已开启 — 成交、止损和预警突破会被朗读 (在设置 → 语音中调整)</translation>
    </message>
    <message>
        <source>Ravoziv notifications ON — at most one feed toast per half hour, none while the market is closed</source>
        <translation>Ravoziv 通知已开启 — 每半小时最多一条资讯提示，休市时不提示</translation>
    </message>
    <message>
        <source>Squawk ON — every tick chirps + fills, stops and alert breaks are spoken (Settings → Voice / Audio)</source>
        <translation>播报已开启 — 每个跳动都会发出提示音 + 成交、止损和预警突破会被朗读 (设置 → 语音 / 音频)</translation>
    </message>
    <message>
        <source>Market squawk is OFF — click to arm spoken fills, stops and alert breaks. You&apos;ll hear a spoken confirmation the moment it arms. Knobs: Settings → Voice.</source>
        <translation>市场播报已关闭 — 点击启用成交、止损和预警突破的语音播报。启用时你会立即听到语音确认。调节: 设置 → 语音。</translation>
    </message>
    <message>
        <source>Market tape audio is ON — every up-tick is a bright tick (right), every down-tick a lower one (left). Click to silence. Volume: Settings → Audio, Market tape.</source>
        <translation>市场逐笔音频已开启 — 每个上涨跳动是一声清脆的提示音 (右)，每个下跌跳动是一声较低的提示音 (左)。点击静音。音量: 设置 → 音频，市场逐笔。</translation>
    </message>
    <message>
        <source>the Market sound category is off (Settings → Audio) or no audio device is available</source>
        <translation>市场声音类别已关闭 (设置 → 音频) 或没有可用的音频设备</translation>
    </message>
    <message>
        <source>Market tape audio is ARMED but silenced — %1. It sounds again the moment that lifts. Click to disarm.</source>
        <translation>市场逐笔音频已启用但处于静音 — %1。一旦解除即再次发声。点击停用。</translation>
    </message>
    <message>
        <source>○ SFX</source>
        <translation>○ 音效</translation>
    </message>
    <message>
        <source>Object Tree</source>
        <translation>对象树</translation>
    </message>
    <message>
        <source>Quad Chart</source>
        <translation>四联图</translation>
    </message>
    <message>
        <source>Chart Grid</source>
        <translation>图表网格</translation>
    </message>
    <message>
        <source>Journal Board</source>
        <translation>交易日志看板</translation>
    </message>
    <message>
        <source>Trade Gallery</source>
        <translation>交易图库</translation>
    </message>
    <message>
        <source>Playbook Tree</source>
        <translation>策略手册树</translation>
    </message>
    <message>
        <source>RATING</source>
        <translation>评分</translation>
    </message>
    <message>
        <source>Greeks</source>
        <translation>希腊值</translation>
    </message>
    <message>
        <source>Vol Surface</source>
        <translation>波动率曲面</translation>
    </message>
    <message>
        <source>3D Vol Surface</source>
        <translation>3D 波动率曲面</translation>
    </message>
    <message>
        <source>OF Gauge</source>
        <translation>订单流仪表</translation>
    </message>
    <message>
        <source>Contract Specs</source>
        <translation>合约规格</translation>
    </message>
    <message>
        <source>Ship&apos;s Codex</source>
        <translation>飞船资料库</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>日历</translation>
    </message>
    <message>
        <source>Heatmap</source>
        <translation>热力图</translation>
    </message>
    <message>
        <source>Position Calc</source>
        <translation>仓位计算</translation>
    </message>
    <message>
        <source>Volume Profile</source>
        <translation>成交量分布</translation>
    </message>
    <message>
        <source>Risk</source>
        <translation>风险</translation>
    </message>
    <message>
        <source>News Feed</source>
        <translation>新闻资讯</translation>
    </message>
    <message>
        <source>Correlation</source>
        <translation>相关性</translation>
    </message>
    <message>
        <source>Session Stats</source>
        <translation>时段统计</translation>
    </message>
    <message>
        <source>Backtest Results</source>
        <translation>回测结果</translation>
    </message>
    <message>
        <source>FX Strength</source>
        <translation>外汇强弱</translation>
    </message>
    <message>
        <source>Perp Funding</source>
        <translation>永续资金费率</translation>
    </message>
    <message>
        <source>Macro</source>
        <translation>宏观</translation>
    </message>
    <message>
        <source>Yield Curve</source>
        <translation>收益率曲线</translation>
    </message>
    <message>
        <source>Stat-Arb</source>
        <translation>统计套利</translation>
    </message>
    <message>
        <source>Walk-Forward</source>
        <translation>滚动前推</translation>
    </message>
    <message>
        <source>Earnings</source>
        <translation>财报</translation>
    </message>
    <message>
        <source>Premarket</source>
        <translation>盘前</translation>
    </message>
    <message>
        <source>Sectors</source>
        <translation>板块</translation>
    </message>
    <message>
        <source>Time-of-Day</source>
        <translation>时段</translation>
    </message>
    <message>
        <source>Beta Tracker</source>
        <translation>Beta 追踪器</translation>
    </message>
    <message>
        <source>Slippage</source>
        <translation>滑点</translation>
    </message>
    <message>
        <source>Risk Parity</source>
        <translation>风险平价</translation>
    </message>
    <message>
        <source>Agg Greeks</source>
        <translation>汇总希腊值</translation>
    </message>
    <message>
        <source>Yield Spreads</source>
        <translation>收益率利差</translation>
    </message>
    <message>
        <source>Symbol Profile</source>
        <translation>品种概况</translation>
    </message>
    <message>
        <source>Internals</source>
        <translation>市场内部</translation>
    </message>
    <message>
        <source>Daily Briefing</source>
        <translation>每日简报</translation>
    </message>
    <message>
        <source>Morning Packet</source>
        <translation>晨间简报包</translation>
    </message>
    <message>
        <source>Ideas</source>
        <translation>交易想法</translation>
    </message>
    <message>
        <source>Sizing</source>
        <translation>仓位规模</translation>
    </message>
    <message>
        <source>Payoff</source>
        <translation>收益图</translation>
    </message>
    <message>
        <source>Spread</source>
        <translation>价差</translation>
    </message>
    <message>
        <source>Monte Carlo</source>
        <translation>蒙特卡洛</translation>
    </message>
    <message>
        <source>Auto S/R</source>
        <translation>自动支撑/阻力</translation>
    </message>
    <message>
        <source>Risk of Ruin</source>
        <translation>破产风险</translation>
    </message>
    <message>
        <source>Brackets</source>
        <translation>括号单</translation>
    </message>
    <message>
        <source>Cointegration</source>
        <translation>协整</translation>
    </message>
    <message>
        <source>Regime</source>
        <translation>市场状态</translation>
    </message>
    <message>
        <source>Trail Stop</source>
        <translation>追踪止损</translation>
    </message>
    <message>
        <source>Hurst/DFA</source>
        <translation>Hurst/DFA</translation>
    </message>
    <message>
        <source>Vol Forecast</source>
        <translation>波动率预测</translation>
    </message>
    <message>
        <source>News Alerter</source>
        <translation>新闻提醒</translation>
    </message>
    <message>
        <source>Slicer</source>
        <translation>拆单器</translation>
    </message>
    <message>
        <source>Granger</source>
        <translation>Granger</translation>
    </message>
    <message>
        <source>Patterns</source>
        <translation>形态</translation>
    </message>
    <message>
        <source>Concentration</source>
        <translation>集中度</translation>
    </message>
    <message>
        <source>AVWAP</source>
        <translation>AVWAP</translation>
    </message>
    <message>
        <source>Kalman</source>
        <translation>Kalman</translation>
    </message>
    <message>
        <source>FFT</source>
        <translation>FFT</translation>
    </message>
    <message>
        <source>β·Δ</source>
        <translation>β·Δ</translation>
    </message>
    <message>
        <source>Reg Channel</source>
        <translation>回归通道</translation>
    </message>
    <message>
        <source>CUSUM</source>
        <translation>CUSUM</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>计划</translation>
    </message>
    <message>
        <source>Anomaly</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>HMM Regime</source>
        <translation>HMM 状态</translation>
    </message>
    <message>
        <source>Fibonacci</source>
        <translation>斐波那契</translation>
    </message>
    <message>
        <source>ρ Network</source>
        <translation>ρ 网络</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>Squeeze</source>
        <translation>挤压</translation>
    </message>
    <message>
        <source>Pivots</source>
        <translation>枢轴点</translation>
    </message>
    <message>
        <source>CVD</source>
        <translation>CVD</translation>
    </message>
    <message>
        <source>Donchian</source>
        <translation>唐奇安</translation>
    </message>
    <message>
        <source>Ichimoku</source>
        <translation>一目均衡</translation>
    </message>
    <message>
        <source>%R</source>
        <translation>%R</translation>
    </message>
    <message>
        <source>Chop</source>
        <translation>震荡指数</translation>
    </message>
    <message>
        <source>Market Breadth</source>
        <translation>市场宽度</translation>
    </message>
    <message>
        <source>Funding &amp; Repo</source>
        <translation>融资 &amp; 回购</translation>
    </message>
    <message>
        <source>Fiscal Pulse</source>
        <translation>财政脉搏</translation>
    </message>
    <message>
        <source>Chokepoints</source>
        <translation>咽喉要道</translation>
    </message>
    <message>
        <source>Fundamentals</source>
        <translation>基本面</translation>
    </message>
    <message>
        <source>Ownership</source>
        <translation>持股结构</translation>
    </message>
    <message>
        <source>Insider Activity</source>
        <translation>内部人交易</translation>
    </message>
    <message>
        <source>FDA Catalysts</source>
        <translation>FDA 催化剂</translation>
    </message>
    <message>
        <source>Analyst Ratings</source>
        <translation>分析师评级</translation>
    </message>
    <message>
        <source>Penny Scanner</source>
        <translation>低价股扫描器</translation>
    </message>
    <message>
        <source>Halts</source>
        <translation>停牌</translation>
    </message>
    <message>
        <source>Short Heat</source>
        <translation>空头热度</translation>
    </message>
    <message>
        <source>Reg SHO</source>
        <translation>Reg SHO</translation>
    </message>
    <message>
        <source>FTD</source>
        <translation>FTD</translation>
    </message>
    <message>
        <source>Vol Term</source>
        <translation>波动率期限</translation>
    </message>
    <message>
        <source>Sec Master</source>
        <translation>证券主数据</translation>
    </message>
    <message>
        <source>Housing</source>
        <translation>住房</translation>
    </message>
    <message>
        <source>CDS Flow</source>
        <translation>CDS 流向</translation>
    </message>
    <message>
        <source>Wiki Buzz</source>
        <translation>维基热度</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>能源</translation>
    </message>
    <message>
        <source>Recession</source>
        <translation>衰退</translation>
    </message>
    <message>
        <source>OPEX</source>
        <translation>OPEX</translation>
    </message>
    <message>
        <source>Leading Ind</source>
        <translation>领先指标</translation>
    </message>
    <message>
        <source>Corp Actions</source>
        <translation>公司行动</translation>
    </message>
    <message>
        <source>IPO Pipeline</source>
        <translation>IPO 排队</translation>
    </message>
    <message>
        <source>TIPS Breakeven</source>
        <translation>TIPS 盈亏平衡</translation>
    </message>
    <message>
        <source>Cap Returns</source>
        <translation>股东回报</translation>
    </message>
    <message>
        <source>Brazil Focus</source>
        <translation>巴西 Focus</translation>
    </message>
    <message>
        <source>Debt Cost</source>
        <translation>债务成本</translation>
    </message>
    <message>
        <source>EU Macro</source>
        <translation>欧盟宏观</translation>
    </message>
    <message>
        <source>MMF Monitor</source>
        <translation>货基监控</translation>
    </message>
    <message>
        <source>Fin Stress</source>
        <translation>金融压力</translation>
    </message>
    <message>
        <source>Econ Surprise</source>
        <translation>经济意外</translation>
    </message>
    <message>
        <source>Auctions</source>
        <translation>拍卖</translation>
    </message>
    <message>
        <source>RRP</source>
        <translation>RRP</translation>
    </message>
    <message>
        <source>Net Liquidity</source>
        <translation>净流动性</translation>
    </message>
    <message>
        <source>Bank Credit</source>
        <translation>银行信贷</translation>
    </message>
    <message>
        <source>Delinquency</source>
        <translation>违约率</translation>
    </message>
    <message>
        <source>Money Supply</source>
        <translation>货币供应</translation>
    </message>
    <message>
        <source>USD Swaps</source>
        <translation>美元互换</translation>
    </message>
    <message>
        <source>GDP Nowcast</source>
        <translation>GDP 即时预测</translation>
    </message>
    <message>
        <source>Natl Activity</source>
        <translation>全国活动指数</translation>
    </message>
    <message>
        <source>Debt Mix</source>
        <translation>债务结构</translation>
    </message>
    <message>
        <source>Buybacks</source>
        <translation>回购</translation>
    </message>
    <message>
        <source>Claims</source>
        <translation>初请失业金</translation>
    </message>
    <message>
        <source>Consumer</source>
        <translation>消费</translation>
    </message>
    <message>
        <source>Industrial</source>
        <translation>工业</translation>
    </message>
    <message>
        <source>Oil Demand</source>
        <translation>石油需求</translation>
    </message>
    <message>
        <source>Activists</source>
        <translation>激进投资者</translation>
    </message>
    <message>
        <source>Biz Pulse</source>
        <translation>企业脉搏</translation>
    </message>
    <message>
        <source>Confidence</source>
        <translation>信心</translation>
    </message>
    <message>
        <source>Deribit Options</source>
        <translation>Deribit 期权</translation>
    </message>
    <message>
        <source>Crypto OI</source>
        <translation>加密持仓量</translation>
    </message>
    <message>
        <source>Grid Price Map</source>
        <translation>电网价格地图</translation>
    </message>
    <message>
        <source>Put/Call Ratio</source>
        <translation>看跌/看涨比率</translation>
    </message>
    <message>
        <source>COT Report</source>
        <translation>COT 报告</translation>
    </message>
    <message>
        <source>FX Matrix</source>
        <translation>外汇矩阵</translation>
    </message>
    <message>
        <source>Sector Rotation</source>
        <translation>板块轮动</translation>
    </message>
    <message>
        <source>Stablecoin Peg</source>
        <translation>稳定币锚定</translation>
    </message>
    <message>
        <source>ETF Flows</source>
        <translation>ETF 资金流</translation>
    </message>
    <message>
        <source>Financials Sheet</source>
        <translation>财务报表</translation>
    </message>
    <message>
        <source>Corporate Blueprint</source>
        <translation>公司蓝图</translation>
    </message>
    <message>
        <source>Screener</source>
        <translation>选股器</translation>
    </message>
    <message>
        <source>Credit Spreads</source>
        <translation>信用利差</translation>
    </message>
    <message>
        <source>Prediction Markets</source>
        <translation>预测市场</translation>
    </message>
    <message>
        <source>Short Interest</source>
        <translation>空头持仓</translation>
    </message>
    <message>
        <source>Intel Screen</source>
        <translation>情报筛选</translation>
    </message>
    <message>
        <source>Peer Comparison</source>
        <translation>同业比较</translation>
    </message>
    <message>
        <source>Fund Browser</source>
        <translation>基金浏览器</translation>
    </message>
    <message>
        <source>Dark Pool Venues</source>
        <translation>暗池场所</translation>
    </message>
    <message>
        <source>Market Board</source>
        <translation>行情看板</translation>
    </message>
    <message>
        <source>10-K Diff</source>
        <translation>10-K 对比</translation>
    </message>
    <message>
        <source>Market Monitor</source>
        <translation>市场监控</translation>
    </message>
    <message>
        <source>Commander Profile</source>
        <translation>指挥官档案</translation>
    </message>
    <message>
        <source>Latency</source>
        <translation>延迟</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>昨天</translation>
    </message>
    <message>
        <source>Auto Desk</source>
        <translation>自动工作台</translation>
    </message>
    <message>
        <source>Sound Lab</source>
        <translation>声音实验室</translation>
    </message>
    <message>
        <source>SESSION STATS - %1</source>
        <translation>时段统计 - %1</translation>
    </message>
    <message>
        <source>Veylor is on watch — click to ask her a question; right-click to mute her.</source>
        <translation>Veylor 正在值守 — 点击向她提问；右键点击将她静音。</translation>
    </message>
    <message>
        <source>Veylor is muted — click to ask her a question; right-click to put her back on watch.</source>
        <translation>Veylor 已静音 — 点击向她提问；右键点击让她恢复值守。</translation>
    </message>
    <message>
        <source>On watch — she calls the levels and what is moving your market</source>
        <translation>值守中 — 她播报关键价位和推动你市场的因素</translation>
    </message>
    <message>
        <source>Ask Veylor…</source>
        <translation>询问 Veylor…</translation>
    </message>
    <message>
        <source>○ Veylor</source>
        <translation>○ Veylor</translation>
    </message>
    <message>
        <source>%1 bar time(s) with a close &lt;= 0 left out</source>
        <translation>已排除 %1 个收盘价 &lt;= 0 的K线时间</translation>
    </message>
    <message>
        <source>read refused</source>
        <translation>读取被拒绝</translation>
    </message>
    <message>
        <source>no bars</source>
        <translation>无K线</translation>
    </message>
    <message>
        <source>too few bars</source>
        <translation>K线太少</translation>
    </message>
    <message>
        <source>too few closes above 0</source>
        <translation>高于 0 的收盘价太少</translation>
    </message>
    <message>
        <source>no bar times in common</source>
        <translation>没有共同的K线时间</translation>
    </message>
    <message>
        <source>%1 left out: %2</source>
        <translation>已排除 %1：%2</translation>
    </message>
    <message>
        <source>Bullish</source>
        <translation>看涨</translation>
    </message>
    <message>
        <source>Bearish</source>
        <translation>看跌</translation>
    </message>
    <message>
        <source>TREND STATE</source>
        <translation>趋势概况</translation>
    </message>
    <message>
        <source>Immediate Bias</source>
        <translation>即时偏向</translation>
    </message>
    <message>
        <source>Short Term</source>
        <translation>短期</translation>
    </message>
    <message>
        <source>Medium Term</source>
        <translation>中期</translation>
    </message>
    <message>
        <source>Long Term</source>
        <translation>长期</translation>
    </message>
    <message>
        <source>MOMENTUM &amp; QUALITY</source>
        <translation>动量 &amp; 质量</translation>
    </message>
    <message>
        <source>Delta Strength</source>
        <translation>Delta 强度</translation>
    </message>
    <message>
        <source>Momentum State</source>
        <translation>动量状况</translation>
    </message>
    <message>
        <source>Rising &amp; OB</source>
        <translation>上升 &amp; 超买</translation>
    </message>
    <message>
        <source>Rising</source>
        <translation>上升</translation>
    </message>
    <message>
        <source>Falling &amp; OS</source>
        <translation>下降 &amp; 超卖</translation>
    </message>
    <message>
        <source>Falling</source>
        <translation>下降</translation>
    </message>
    <message>
        <source>Volatility Range</source>
        <translation>波动区间</translation>
    </message>
    <message>
        <source>Overbought</source>
        <translation>超买</translation>
    </message>
    <message>
        <source>Near Overbought</source>
        <translation>接近超买</translation>
    </message>
    <message>
        <source>Normal Range</source>
        <translation>正常区间</translation>
    </message>
    <message>
        <source>Near Oversold</source>
        <translation>接近超卖</translation>
    </message>
    <message>
        <source>Oversold</source>
        <translation>超卖</translation>
    </message>
    <message>
        <source>Trend Efficiency</source>
        <translation>趋势效率</translation>
    </message>
    <message>
        <source>Strong Trend</source>
        <translation>强趋势</translation>
    </message>
    <message>
        <source>Trending</source>
        <translation>趋势中</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>混合</translation>
    </message>
    <message>
        <source>Noisy</source>
        <translation>噪声大</translation>
    </message>
    <message>
        <source>Very Noisy</source>
        <translation>噪声极大</translation>
    </message>
    <message>
        <source>TREND REGIME</source>
        <translation>趋势状态</translation>
    </message>
    <message>
        <source>Regime State</source>
        <translation>状态判定</translation>
    </message>
    <message>
        <source>Bull Regime</source>
        <translation>牛市状态</translation>
    </message>
    <message>
        <source>Bear Regime</source>
        <translation>熊市状态</translation>
    </message>
    <message>
        <source>No Regime</source>
        <translation>无状态</translation>
    </message>
    <message>
        <source>Trend Alignment</source>
        <translation>趋势一致性</translation>
    </message>
    <message>
        <source>Strong</source>
        <translation>强</translation>
    </message>
    <message>
        <source>Moderate</source>
        <translation>温和</translation>
    </message>
    <message>
        <source>Weak</source>
        <translation>弱</translation>
    </message>
    <message>
        <source>Market Character</source>
        <translation>市场特征</translation>
    </message>
    <message>
        <source>Mean Reverting</source>
        <translation>均值回归</translation>
    </message>
    <message>
        <source>Trend Momentum</source>
        <translation>趋势动量</translation>
    </message>
    <message>
        <source>Accelerating</source>
        <translation>加速</translation>
    </message>
    <message>
        <source>Decelerating</source>
        <translation>减速</translation>
    </message>
    <message>
        <source>Steady</source>
        <translation>平稳</translation>
    </message>
    <message>
        <source>ORVIX ADAPTIVE</source>
        <translation>ORVIX 自适应</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Adaptive + NS</source>
        <translation>自适应 + NS</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>自适应</translation>
    </message>
    <message>
        <source>Noise Supp</source>
        <translation>噪声抑制</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>固定</translation>
    </message>
    <message>
        <source>Eff. Lookback</source>
        <translation>有效回溯</translation>
    </message>
    <message>
        <source>Eff. Rails (a/s)</source>
        <translation>有效轨道 (a/s)</translation>
    </message>
    <message>
        <source>AUTO-OPTIMIZER</source>
        <translation>自动优化器</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>已禁用</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>运行中</translation>
    </message>
    <message>
        <source>Warming Up</source>
        <translation>预热中</translation>
    </message>
    <message>
        <source>Test Lengths</source>
        <translation>测试周期</translation>
    </message>
    <message>
        <source>Scores (S/M/L)</source>
        <translation>评分 (短/中/长)</translation>
    </message>
    <message>
        <source>Length Adjustment</source>
        <translation>周期调整</translation>
    </message>
    <message>
        <source>BETA</source>
        <translation>贝塔</translation>
    </message>
    <message>
        <source>$DELTA</source>
        <translation>$DELTA</translation>
    </message>
    <message>
        <source>$D-SPY</source>
        <translation>$D-SPY</translation>
    </message>
    <message>
        <source>Weight %</source>
        <translation>权重 %</translation>
    </message>
    <message>
        <source>DOW</source>
        <translation>星期</translation>
    </message>
    <message>
        <source>HR</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>IS</source>
        <translation>IS</translation>
    </message>
    <message>
        <source>OOS</source>
        <translation>OOS</translation>
    </message>
    <message>
        <source>THIN SAMPLE</source>
        <translation>样本不足</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>正在连接...</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>正在连接…</translation>
    </message>
    <message>
        <source>VOL %1</source>
        <translation>成交量 %1</translation>
    </message>
    <message>
        <source>BREACH</source>
        <translation>突破</translation>
    </message>
    <message>
        <source>CAUTION</source>
        <translation>警惕</translation>
    </message>
    <message>
        <source>SAFE</source>
        <translation>安全</translation>
    </message>
    <message>
        <source>POC %1</source>
        <translation>POC %1</translation>
    </message>
    <message>
        <source>VAH %1</source>
        <translation>VAH %1</translation>
    </message>
    <message>
        <source>VAL %1</source>
        <translation>VAL %1</translation>
    </message>
    <message>
        <source>POC</source>
        <translation>POC</translation>
    </message>
    <message>
        <source>ΣV %1  ·  %2 bars  ·  %3 buckets</source>
        <translation>ΣV %1  ·  %2 根K线  ·  %3 个区间</translation>
    </message>
    <message>
        <source>%1 no-stop</source>
        <translation>%1 无止损</translation>
    </message>
    <message>
        <source>A-POC</source>
        <translation>A-POC</translation>
    </message>
    <message>
        <source>RECONNECTING…</source>
        <translation>正在重连…</translation>
    </message>
    <message>
        <source>SESSION EXPIRED</source>
        <translation>会话已过期</translation>
    </message>
    <message>
        <source>Your session refreshed — restoring the live feed</source>
        <translation>会话已刷新 — 正在恢复实时数据</translation>
    </message>
    <message>
        <source>Sign in again to restore your live feed</source>
        <translation>请重新登录以恢复实时数据</translation>
    </message>
    <message>
        <source>Connect a data source in Broker Connections</source>
        <translation>请在券商连接中连接数据源</translation>
    </message>
    <message>
        <source>NO RUN</source>
        <translation>未运行</translation>
    </message>
    <message>
        <source>BUSINESS</source>
        <translation>企业</translation>
    </message>
    <message>
        <source>HICP</source>
        <translation>HICP</translation>
    </message>
    <message>
        <source>CORE</source>
        <translation>核心</translation>
    </message>
    <message>
        <source>CLI</source>
        <translation>CLI</translation>
    </message>
    <message>
        <source>ESC ↩</source>
        <translation>ESC ↩</translation>
    </message>
    <message>
        <source>F-SCORE</source>
        <translation>F评分</translation>
    </message>
    <message>
        <source>ANCHOR</source>
        <translation>锚点</translation>
    </message>
    <message>
        <source>SUPPORT</source>
        <translation>支撑</translation>
    </message>
    <message>
        <source>RESIST</source>
        <translation>阻力</translation>
    </message>
    <message>
        <source>PRINT</source>
        <translation>成交</translation>
    </message>
    <message>
        <source>STEP</source>
        <translation>步长</translation>
    </message>
    <message>
        <source>SERIES</source>
        <translation>序列</translation>
    </message>
    <message>
        <source>FEED UNAVAILABLE</source>
        <translation>数据源不可用</translation>
    </message>
    <message>
        <source>OI</source>
        <translation>持仓量</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>天数</translation>
    </message>
    <message>
        <source>BANK</source>
        <translation>银行</translation>
    </message>
    <message>
        <source>UNINS</source>
        <translation>未投保</translation>
    </message>
    <message>
        <source>ROA</source>
        <translation>ROA</translation>
    </message>
    <message>
        <source>CB</source>
        <translation>CB</translation>
    </message>
    <message>
        <source>PARTIAL</source>
        <translation>部分</translation>
    </message>
    <message>
        <source>INVERTED</source>
        <translation>倒挂</translation>
    </message>
    <message>
        <source>NO RATINGS</source>
        <translation>无评级</translation>
    </message>
    <message>
        <source>No symbol</source>
        <translation>无代码</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>Select a symbol</source>
        <translation>请选择代码</translation>
    </message>
    <message>
        <source>NO ATS PRINTS</source>
        <translation>无 ATS 成交</translation>
    </message>
    <message>
        <source>BAD PAYLOAD</source>
        <translation>数据无效</translation>
    </message>
    <message>
        <source>NOT AN SEC FILER</source>
        <translation>非 SEC 申报主体</translation>
    </message>
    <message>
        <source>ONLY ONE 10-K FILED</source>
        <translation>仅提交了一份 10-K</translation>
    </message>
    <message>
        <source>SECTION NOT IN FILING</source>
        <translation>文件中无此部分</translation>
    </message>
    <message>
        <source>UPSTREAM ERROR</source>
        <translation>上游错误</translation>
    </message>
    <message>
        <source>MANAGER</source>
        <translation>管理人</translation>
    </message>
    <message>
        <source>vs %1  ·  +%2 new  ·  +%3 added  ·  -%4 cut  ·  -%5 exited</source>
        <translation>对比 %1  ·  +%2 新建  ·  +%3 增持  ·  -%4 减持  ·  -%5 清仓</translation>
    </message>
    <message>
        <source>no comparison quarter — the prior filing was not usable</source>
        <translation>无对比季度 — 上一份文件不可用</translation>
    </message>
    <message>
        <source>NO ROSTER</source>
        <translation>无名单</translation>
    </message>
    <message>
        <source>NO FORM-4 DATA</source>
        <translation>无 Form 4 数据</translation>
    </message>
    <message>
        <source>NO 13F DATA</source>
        <translation>无 13F 数据</translation>
    </message>
    <message>
        <source>DIST</source>
        <translation>距离</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>NO SESSIONS</source>
        <translation>无会话</translation>
    </message>
    <message>
        <source>NO SESSION</source>
        <translation>无会话</translation>
    </message>
    <message>
        <source>Loading session…</source>
        <translation>正在加载会话…</translation>
    </message>
    <message>
        <source>STALLED</source>
        <translation>已停滞</translation>
    </message>
    <message>
        <source>SZ</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>STALE — RETRYING</source>
        <translation>过期 — 正在重试</translation>
    </message>
    <message>
        <source>OFFLINE — RETRYING</source>
        <translation>离线 — 正在重试</translation>
    </message>
    <message>
        <source>WORLD MARKETS — no feed</source>
        <translation>全球市场 — 无数据</translation>
    </message>
    <message>
        <source>MARKET SESSIONS</source>
        <translation>交易时段</translation>
    </message>
    <message>
        <source>click a row → load</source>
        <translation>点击一行 → 加载</translation>
    </message>
    <message>
        <source>Esc or click ocean to close</source>
        <translation>按 Esc 或点击海洋关闭</translation>
    </message>
    <message>
        <source>No actionable signals.</source>
        <translation>无可操作信号。</translation>
    </message>
    <message>
        <source>Markets quiet — watching the feeds.</source>
        <translation>市场平静 — 正在监控数据源。</translation>
    </message>
    <message>
        <source>CCY</source>
        <translation>货币</translation>
    </message>
    <message>
        <source>SCORE</source>
        <translation>评分</translation>
    </message>
    <message>
        <source>DTE</source>
        <translation>到期天数</translation>
    </message>
    <message>
        <source>ETF</source>
        <translation>ETF</translation>
    </message>
    <message>
        <source>AUM</source>
        <translation>资产规模</translation>
    </message>
    <message>
        <source>LBMP</source>
        <translation>LBMP</translation>
    </message>
    <message>
        <source>24h Δ</source>
        <translation>24h Δ</translation>
    </message>
    <message>
        <source>Mkt Cap</source>
        <translation>市值</translation>
    </message>
    <message>
        <source>BAR</source>
        <translation>K线</translation>
    </message>
    <message>
        <source>ENGINE ERROR</source>
        <translation>引擎错误</translation>
    </message>
    <message>
        <source>NO SHARED BARS</source>
        <translation>无共同K线</translation>
    </message>
    <message>
        <source>NOT ENOUGH BARS</source>
        <translation>K线不足</translation>
    </message>
    <message>
        <source>R/S</source>
        <translation>R/S</translation>
    </message>
    <message>
        <source>DFA</source>
        <translation>DFA</translation>
    </message>
    <message>
        <source>PERF</source>
        <translation>性能</translation>
    </message>
    <message>
        <source>chart: no paints yet</source>
        <translation>图表：尚无绘制</translation>
    </message>
    <message>
        <source>chart %1/%2ms p50/p95</source>
        <translation>图表 %1/%2ms p50/p95</translation>
    </message>
    <message>
        <source>DOM: no paints yet</source>
        <translation>DOM：尚无绘制</translation>
    </message>
    <message>
        <source>DOM   %1/%2ms p50/p95</source>
        <translation>DOM   %1/%2ms p50/p95</translation>
    </message>
    <message>
        <source>heartbeats: %1</source>
        <translation>心跳：%1</translation>
    </message>
    <message>
        <source>engine v%1</source>
        <translation>引擎 v%1</translation>
    </message>
    <message>
        <source>no device selected</source>
        <translation>未选择设备</translation>
    </message>
    <message>
        <source>MIDI input is off</source>
        <translation>MIDI 输入已关闭</translation>
    </message>
    <message>
        <source>MIDI input is only available on Windows</source>
        <translation>MIDI 输入仅在 Windows 上可用</translation>
    </message>
    <message>
        <source>ETA</source>
        <translation>ETA</translation>
    </message>
    <message>
        <source>Listening...</source>
        <translation>正在聆听...</translation>
    </message>
    <message>
        <source>Transcribing...</source>
        <translation>正在转写...</translation>
    </message>
    <message>
        <source>Heard</source>
        <translation>已听到</translation>
    </message>
    <message>
        <source>No speech</source>
        <translation>无语音</translation>
    </message>
    <message>
        <source>  From:</source>
        <translation>  起始:</translation>
    </message>
    <message>
        <source>  Symbol:</source>
        <translation>  品种:</translation>
    </message>
    <message>
        <source>  TF:</source>
        <translation>  周期:</translation>
    </message>
    <message>
        <source>  To:</source>
        <translation>  结束:</translation>
    </message>
    <message>
        <source># Positions</source>
        <translation># 持仓</translation>
    </message>
    <message>
        <source># Trades</source>
        <translation># 交易</translation>
    </message>
    <message>
        <source>% Book</source>
        <translation>% 账簿</translation>
    </message>
    <message>
        <source>/ search</source>
        <translation>/ 搜索</translation>
    </message>
    <message>
        <source>13F holdings · SEC filings, as reported · issuer names as filed, not tickers</source>
        <translation>13F 持仓 · SEC 申报，按报告原样 · 发行人名称按申报原样，非代码</translation>
    </message>
    <message>
        <source>1x</source>
        <translation>1x</translation>
    </message>
    <message>
        <source>52W Highs</source>
        <translation>52周新高</translation>
    </message>
    <message>
        <source>90D ISSUANCE</source>
        <translation>90天发行量</translation>
    </message>
    <message>
        <source>AAPL — not enough bars (0/34)</source>
        <translation>AAPL — K线不足 (0/34)</translation>
    </message>
    <message>
        <source>AAPL: not enough bars (got 0, need 60+)...</source>
        <translation>AAPL: K线不足 (现有 0，需要 60+)...</translation>
    </message>
    <message>
        <source>ACTIVIST STAKES</source>
        <translation>激进投资者持股</translation>
    </message>
    <message>
        <source>AG COMPLEX</source>
        <translation>农产品</translation>
    </message>
    <message>
        <source>AIRPORTS</source>
        <translation>机场</translation>
    </message>
    <message>
        <source>ALL LAYERS OFF</source>
        <translation>关闭全部图层</translation>
    </message>
    <message>
        <source>ANCHORED VWAP</source>
        <translation>锚定 VWAP</translation>
    </message>
    <message>
        <source>AND-stacked predicate scanner</source>
        <translation>AND 叠加条件扫描器</translation>
    </message>
    <message>
        <source>ANOMALY DETECTOR</source>
        <translation>异常检测器</translation>
    </message>
    <message>
        <source>ATS</source>
        <translation>ATS</translation>
    </message>
    <message>
        <source>ATTENTION BUZZ</source>
        <translation>关注热度</translation>
    </message>
    <message>
        <source>AVG APR</source>
        <translation>平均 APR</translation>
    </message>
    <message>
        <source>After-hours (AMC)</source>
        <translation>盘后 (AMC)</translation>
    </message>
    <message>
        <source>All movers</source>
        <translation>全部异动股</translation>
    </message>
    <message>
        <source>Avg win / Avg loss</source>
        <translation>平均盈利 / 平均亏损</translation>
    </message>
    <message>
        <source>Awaiting CBOE indices…</source>
        <translation>等待 CBOE 指数…</translation>
    </message>
    <message>
        <source>Awaiting Commitments of Traders weekly report…</source>
        <translation>等待 COT 持仓周报…</translation>
    </message>
    <message>
        <source>Awaiting Deribit…</source>
        <translation>等待 Deribit…</translation>
    </message>
    <message>
        <source>Awaiting EM consensus...</source>
        <translation>等待新兴市场一致预期...</translation>
    </message>
    <message>
        <source>Awaiting ETF-flow data…</source>
        <translation>等待 ETF 资金流数据…</translation>
    </message>
    <message>
        <source>Awaiting EU macro data...</source>
        <translation>等待欧盟宏观数据...</translation>
    </message>
    <message>
        <source>Awaiting FX data...</source>
        <translation>等待外汇数据...</translation>
    </message>
    <message>
        <source>Awaiting GDP-nowcast data…</source>
        <translation>等待 GDP 即时预测数据…</translation>
    </message>
    <message>
        <source>Awaiting JOLTS data…</source>
        <translation>等待 JOLTS 数据…</translation>
    </message>
    <message>
        <source>Awaiting M2 money-stock data…</source>
        <translation>等待 M2 货币存量数据…</translation>
    </message>
    <message>
        <source>Awaiting NYISO + CAISO…</source>
        <translation>等待 NYISO + CAISO…</translation>
    </message>
    <message>
        <source>Awaiting OKX funding...</source>
        <translation>等待 OKX 资金费率...</translation>
    </message>
    <message>
        <source>Awaiting OKX…</source>
        <translation>等待 OKX…</translation>
    </message>
    <message>
        <source>Awaiting activist 13D filings…</source>
        <translation>等待激进投资者 13D 申报…</translation>
    </message>
    <message>
        <source>Awaiting bank call-report data…</source>
        <translation>等待银行 Call Report 数据…</translation>
    </message>
    <message>
        <source>Awaiting business-expectations data…</source>
        <translation>等待企业预期数据…</translation>
    </message>
    <message>
        <source>Awaiting buyback operations…</source>
        <translation>等待回购操作…</translation>
    </message>
    <message>
        <source>Awaiting calendar…</source>
        <translation>等待日历…</translation>
    </message>
    <message>
        <source>Awaiting central-bank swap operations…</source>
        <translation>等待央行互换操作…</translation>
    </message>
    <message>
        <source>Awaiting commercial-bank credit data…</source>
        <translation>等待商业银行信贷数据…</translation>
    </message>
    <message>
        <source>Awaiting commercial-bank delinquency rates…</source>
        <translation>等待商业银行违约率…</translation>
    </message>
    <message>
        <source>Awaiting confidence data…</source>
        <translation>等待信心数据…</translation>
    </message>
    <message>
        <source>Awaiting consumer-spending data…</source>
        <translation>等待消费支出数据…</translation>
    </message>
    <message>
        <source>Awaiting correlation data...</source>
        <translation>等待相关性数据...</translation>
    </message>
    <message>
        <source>Awaiting credit-spread data…</source>
        <translation>等待信用利差数据…</translation>
    </message>
    <message>
        <source>Awaiting daily short-volume file...</source>
        <translation>等待每日卖空量文件...</translation>
    </message>
    <message>
        <source>Awaiting data...</source>
        <translation>等待数据...</translation>
    </message>
    <message>
        <source>Awaiting earnings data…</source>
        <translation>等待财报数据…</translation>
    </message>
    <message>
        <source>Awaiting fails-to-deliver data...</source>
        <translation>等待交收失败数据...</translation>
    </message>
    <message>
        <source>Awaiting housing data...</source>
        <translation>等待住房数据...</translation>
    </message>
    <message>
        <source>Awaiting industrial-production data…</source>
        <translation>等待工业生产数据…</translation>
    </message>
    <message>
        <source>Awaiting inflation data…</source>
        <translation>等待通胀数据…</translation>
    </message>
    <message>
        <source>Awaiting latency data — measuring round-trip…</source>
        <translation>等待延迟数据 — 正在测量往返时间…</translation>
    </message>
    <message>
        <source>Awaiting live prediction-market feed</source>
        <translation>等待实时预测市场数据</translation>
    </message>
    <message>
        <source>Awaiting market movers...</source>
        <translation>等待异动股...</translation>
    </message>
    <message>
        <source>Awaiting morning feeds...</source>
        <translation>等待晨间数据...</translation>
    </message>
    <message>
        <source>Awaiting national-activity data…</source>
        <translation>等待全国活动指数数据…</translation>
    </message>
    <message>
        <source>Awaiting paired SUBMITTED -&gt; FILLED...</source>
        <translation>等待配对的 SUBMITTED -&gt; FILLED...</translation>
    </message>
    <message>
        <source>Awaiting paired bar series...</source>
        <translation>等待配对K线序列...</translation>
    </message>
    <message>
        <source>Awaiting product-supplied data…</source>
        <translation>等待产品供应量数据…</translation>
    </message>
    <message>
        <source>Awaiting public-debt data…</source>
        <translation>等待公共债务数据…</translation>
    </message>
    <message>
        <source>Awaiting put/call ratio data from options chains…</source>
        <translation>等待来自期权链的看跌/看涨比率数据…</translation>
    </message>
    <message>
        <source>Awaiting sector rotation data…</source>
        <translation>等待板块轮动数据…</translation>
    </message>
    <message>
        <source>Awaiting stablecoin data…</source>
        <translation>等待稳定币数据…</translation>
    </message>
    <message>
        <source>Awaiting the correlation window — the sheet fills once the matrix returns</source>
        <translation>等待相关性窗口 — 矩阵返回后表格即会填充</translation>
    </message>
    <message>
        <source>Awaiting the per-expiry gamma read…</source>
        <translation>等待按到期日的 gamma 读数…</translation>
    </message>
    <message>
        <source>Awaiting the weekly ATS report…</source>
        <translation>等待 ATS 周报…</translation>
    </message>
    <message>
        <source>Awaiting transit data...</source>
        <translation>等待通行数据...</translation>
    </message>
    <message>
        <source>Awaiting trial-status data…</source>
        <translation>等待临床试验状态数据…</translation>
    </message>
    <message>
        <source>Awaiting weekly claims data…</source>
        <translation>等待每周初请失业金数据…</translation>
    </message>
    <message>
        <source>BANK CREDIT — LENDING</source>
        <translation>银行信贷 — 贷款</translation>
    </message>
    <message>
        <source>BLOCKS</source>
        <translation>大宗交易</translation>
    </message>
    <message>
        <source>BOOK VALUE</source>
        <translation>账面价值</translation>
    </message>
    <message>
        <source>BUSINESS PULSE</source>
        <translation>企业脉搏</translation>
    </message>
    <message>
        <source>BUY · TWAP — planned child-slice schedule (no fills until live routing)</source>
        <translation>买入 · TWAP — 计划的子单切片安排 (实盘路由前无成交)</translation>
    </message>
    <message>
        <source>Basis</source>
        <translation>基差</translation>
    </message>
    <message>
        <source>Beta-Weighted Delta</source>
        <translation>Beta 加权 Delta</translation>
    </message>
    <message>
        <source>Building the universe from SEC filings — the first run joins the whole market, then it is instant</source>
        <translation>正在从 SEC 申报构建股票池 — 首次运行需合并全市场，之后即时完成</translation>
    </message>
    <message>
        <source>CAPITAL RETURNS</source>
        <translation>资本回报</translation>
    </message>
    <message>
        <source>CHOKEPOINT MONITOR - GLOBAL SHIPPING</source>
        <translation>咽喉要道监视器 - 全球航运</translation>
    </message>
    <message>
        <source>CHOPPINESS</source>
        <translation>震荡指数</translation>
    </message>
    <message>
        <source>CLIMATE</source>
        <translation>气候</translation>
    </message>
    <message>
        <source>CONSUMER PULSE</source>
        <translation>消费者脉搏</translation>
    </message>
    <message>
        <source>CORRELATION MATRIX</source>
        <translation>相关性矩阵</translation>
    </message>
    <message>
        <source>CORRELATION NETWORK</source>
        <translation>相关性网络</translation>
    </message>
    <message>
        <source>COT — MANAGED MONEY</source>
        <translation>COT — 管理资金</translation>
    </message>
    <message>
        <source>CPI BY COMPONENT</source>
        <translation>CPI 分项</translation>
    </message>
    <message>
        <source>CREDIT &amp; BANK STRESS</source>
        <translation>信用 &amp; 银行压力</translation>
    </message>
    <message>
        <source>CREDIT &amp; FINANCIAL CONDITIONS (z-score)</source>
        <translation>信用 &amp; 金融状况 (z-score)</translation>
    </message>
    <message>
        <source>CRUDE SUPPLY</source>
        <translation>原油供应</translation>
    </message>
    <message>
        <source>CRYPTO OPEN INTEREST</source>
        <translation>加密未平仓量</translation>
    </message>
    <message>
        <source>CUSUM CHANGE POINTS</source>
        <translation>CUSUM 变点</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the filings feeds</source>
        <translation>无法连接申报数据源</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>创建时间</translation>
    </message>
    <message>
        <source>DAY/NIGHT</source>
        <translation>昼/夜</translation>
    </message>
    <message>
        <source>DEBT COMPOSITION</source>
        <translation>债务构成</translation>
    </message>
    <message>
        <source>DERIBIT CRYPTO OPTIONS</source>
        <translation>Deribit 加密期权</translation>
    </message>
    <message>
        <source>EDGE / TRADE</source>
        <translation>优势 / 交易</translation>
    </message>
    <message>
        <source>EDGE PROFILE</source>
        <translation>优势剖面</translation>
    </message>
    <message>
        <source>ENERGY INVENTORIES</source>
        <translation>能源库存</translation>
    </message>
    <message>
        <source>ENTRY</source>
        <translation>入场</translation>
    </message>
    <message>
        <source>EQUITY</source>
        <translation>权益</translation>
    </message>
    <message>
        <source>ETF FLOWS — NET CREATIONS</source>
        <translation>ETF 资金流 — 净申购</translation>
    </message>
    <message>
        <source>EUR CROSSES</source>
        <translation>EUR 交叉盘</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>出场</translation>
    </message>
    <message>
        <source>EXPECTED TRADES</source>
        <translation>预期交易数</translation>
    </message>
    <message>
        <source>EXPIRATION CALENDAR</source>
        <translation>到期日历</translation>
    </message>
    <message>
        <source>E[trades to ruin | ruin]</source>
        <translation>E[破产前交易数 | 破产]</translation>
    </message>
    <message>
        <source>E[trades to target | hit]</source>
        <translation>E[达标前交易数 | 达标]</translation>
    </message>
    <message>
        <source>Earnings Calendar</source>
        <translation>财报日历</translation>
    </message>
    <message>
        <source>Edge / trade</source>
        <translation>优势 / 交易</translation>
    </message>
    <message>
        <source>Enter symbols above...</source>
        <translation>在上方输入品种...</translation>
    </message>
    <message>
        <source>Expectancy</source>
        <translation>期望值</translation>
    </message>
    <message>
        <source>FABS</source>
        <translation>晶圆厂</translation>
    </message>
    <message>
        <source>FEDERAL DEBT COST</source>
        <translation>联邦债务成本</translation>
    </message>
    <message>
        <source>FFT PERIODOGRAM</source>
        <translation>FFT 周期图</translation>
    </message>
    <message>
        <source>FINANCIAL STRESS — DECOMPOSED</source>
        <translation>金融压力 — 分解</translation>
    </message>
    <message>
        <source>FINANCIALS — NVDA · as filed</source>
        <translation>财务 — NVDA · 按申报原样</translation>
    </message>
    <message>
        <source>FINRA weekly ATS report · shares are a share of THIS SYMBOL&apos;S off-exchange prints, never of tape</source>
        <translation>FINRA ATS 周报 · 占比是本品种场外成交中的份额，而非整体成交</translation>
    </message>
    <message>
        <source>FISCAL PULSE - U.S. TREASURY</source>
        <translation>财政脉搏 - 美国财政部</translation>
    </message>
    <message>
        <source>FTD PRESSURE</source>
        <translation>FTD 压力</translation>
    </message>
    <message>
        <source>FUNDING &amp; REPO MONITOR</source>
        <translation>融资 &amp; 回购监视器</translation>
    </message>
    <message>
        <source>FX</source>
        <translation>外汇</translation>
    </message>
    <message>
        <source>GAS STORAGE vs 5Y SEASONAL BAND</source>
        <translation>天然气库存 vs 5年季节区间</translation>
    </message>
    <message>
        <source>GLOBAL MACRO MATRIX</source>
        <translation>全球宏观矩阵</translation>
    </message>
    <message>
        <source>GLOBE 3D</source>
        <translation>3D 地球</translation>
    </message>
    <message>
        <source>GRANGER CAUSALITY</source>
        <translation>格兰杰因果</translation>
    </message>
    <message>
        <source>GRID PRICE MAP — NYISO + CAISO</source>
        <translation>电网价格地图 — NYISO + CAISO</translation>
    </message>
    <message>
        <source>Gappers Down (≤-2%)</source>
        <translation>跳空低开 (≤-2%)</translation>
    </message>
    <message>
        <source>Gappers Up (≥+2%)</source>
        <translation>跳空高开 (≥+2%)</translation>
    </message>
    <message>
        <source>HAZARDS</source>
        <translation>灾害</translation>
    </message>
    <message>
        <source>HOD</source>
        <translation>HOD</translation>
    </message>
    <message>
        <source>HOUSING DASHBOARD</source>
        <translation>住房仪表盘</translation>
    </message>
    <message>
        <source>HURST / DFA</source>
        <translation>Hurst / DFA</translation>
    </message>
    <message>
        <source>Horizon</source>
        <translation>期限</translation>
    </message>
    <message>
        <source>INDEX BOARD</source>
        <translation>指数看板</translation>
    </message>
    <message>
        <source>INDUSTRIAL PRODUCTION</source>
        <translation>工业生产</translation>
    </message>
    <message>
        <source>INFLATION MONITOR</source>
        <translation>通胀监视器</translation>
    </message>
    <message>
        <source>INFRA</source>
        <translation>基础设施</translation>
    </message>
    <message>
        <source>INSTITUTIONAL OWNERSHIP</source>
        <translation>机构持股</translation>
    </message>
    <message>
        <source>INTERVAL</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>IV</source>
        <translation>IV</translation>
    </message>
    <message>
        <source>Imp: All</source>
        <translation>重要性: 全部</translation>
    </message>
    <message>
        <source>Issuer</source>
        <translation>发行人</translation>
    </message>
    <message>
        <source>JITTER</source>
        <translation>抖动</translation>
    </message>
    <message>
        <source>JOBLESS CLAIMS</source>
        <translation>初请失业金</translation>
    </message>
    <message>
        <source>Jump to session end</source>
        <translation>跳到时段结束</translation>
    </message>
    <message>
        <source>Jump to session start</source>
        <translation>跳到时段开始</translation>
    </message>
    <message>
        <source>KALMAN HEDGE</source>
        <translation>卡尔曼对冲</translation>
    </message>
    <message>
        <source>KEY LEVELS - LAST 6 SESSIONS</source>
        <translation>关键价位 - 最近 6 个时段</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>关键词</translation>
    </message>
    <message>
        <source>LARGE-TRADER POSITIONING</source>
        <translation>大额交易者持仓</translation>
    </message>
    <message>
        <source>LATENCY MONITOR</source>
        <translation>延迟监视器</translation>
    </message>
    <message>
        <source>LOAN DELINQUENCY</source>
        <translation>贷款违约</translation>
    </message>
    <message>
        <source>LOD</source>
        <translation>LOD</translation>
    </message>
    <message>
        <source>Largest Position</source>
        <translation>最大持仓</translation>
    </message>
    <message>
        <source>Live Feed</source>
        <translation>实时数据</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Loading statements…</source>
        <translation>正在加载财务报表…</translation>
    </message>
    <message>
        <source>MACRO BRIEF</source>
        <translation>宏观简报</translation>
    </message>
    <message>
        <source>MAP: EQUITY</source>
        <translation>地图: 股票</translation>
    </message>
    <message>
        <source>MAP: FX</source>
        <translation>地图: 外汇</translation>
    </message>
    <message>
        <source>MAP: RISK</source>
        <translation>地图: 风险</translation>
    </message>
    <message>
        <source>MARITIME</source>
        <translation>海事</translation>
    </message>
    <message>
        <source>MARKET INTERNALS</source>
        <translation>市场内部指标</translation>
    </message>
    <message>
        <source>MARKET REGIME</source>
        <translation>市场状态</translation>
    </message>
    <message>
        <source>MARKET SESSION</source>
        <translation>交易时段</translation>
    </message>
    <message>
        <source>MARKETS</source>
        <translation>市场</translation>
    </message>
    <message>
        <source>METALS</source>
        <translation>金属</translation>
    </message>
    <message>
        <source>MONEY MARKET FUNDS</source>
        <translation>货币市场基金</translation>
    </message>
    <message>
        <source>MONEY SUPPLY (M2)</source>
        <translation>货币供应 (M2)</translation>
    </message>
    <message>
        <source>Max Drawdown %</source>
        <translation>最大回撤 %</translation>
    </message>
    <message>
        <source>Max feed gap</source>
        <translation>最大数据中断</translation>
    </message>
    <message>
        <source>Med+</source>
        <translation>中及以上</translation>
    </message>
    <message>
        <source>Mega-cap only (≥$200B)</source>
        <translation>仅超大盘股 (≥$200B)</translation>
    </message>
    <message>
        <source>Model-implied dealer hedging from our gamma book. Not observed flow.</source>
        <translation>基于我方 gamma 账簿的模型推算交易商对冲。非实际观测到的资金流。</translation>
    </message>
    <message>
        <source>NATIONAL ACTIVITY</source>
        <translation>全国活动指数</translation>
    </message>
    <message>
        <source>NEWS PINS</source>
        <translation>新闻标记</translation>
    </message>
    <message>
        <source>NO GRID</source>
        <translation>无网格</translation>
    </message>
    <message>
        <source>NOT ENOUGH BARS (0/need 35) for AAPL…</source>
        <translation>AAPL 的K线不足 (0/需要 35)…</translation>
    </message>
    <message>
        <source>NOT ENOUGH BARS — KO / PEP</source>
        <translation>K线不足 — KO / PEP</translation>
    </message>
    <message>
        <source>NOT ENOUGH BARS — SPY / QQQ</source>
        <translation>K线不足 — SPY / QQQ</translation>
    </message>
    <message>
        <source>Net Exposure</source>
        <translation>净敞口</translation>
    </message>
    <message>
        <source>Next 7 days</source>
        <translation>未来 7 天</translation>
    </message>
    <message>
        <source>No captures yet.
The chart is grabbed when a live trade closes — sim and replay closes are skipped.
ATTACH… files a shot you took yourself.</source>
        <translation>暂无截图。
实盘交易平仓时自动截取图表 — 模拟和回放的平仓会跳过。
ATTACH… 可归档你自己截取的图。</translation>
    </message>
    <message>
        <source>No closed trades logged yet — your discipline metrics build here.</source>
        <translation>尚无已平仓交易记录 — 你的纪律指标将在此生成。</translation>
    </message>
    <message>
        <source>No closed trades today</source>
        <translation>今日无已平仓交易</translation>
    </message>
    <message>
        <source>No closed trades yet</source>
        <translation>尚无已平仓交易</translation>
    </message>
    <message>
        <source>No closed trades yet - fill some orders to map your edge by hour.</source>
        <translation>尚无已平仓交易 - 成交一些订单即可按小时绘制你的优势。</translation>
    </message>
    <message>
        <source>No live feed — awaiting positions…</source>
        <translation>无实时数据 — 等待持仓…</translation>
    </message>
    <message>
        <source>No open option positions</source>
        <translation>无期权持仓</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>ORDER FLOW GAUGE</source>
        <translation>订单流仪表</translation>
    </message>
    <message>
        <source>On</source>
        <translation>开</translation>
    </message>
    <message>
        <source>Op</source>
        <translation>运算符</translation>
    </message>
    <message>
        <source>P(RUIN) VINCE</source>
        <translation>P(破产) VINCE</translation>
    </message>
    <message>
        <source>P(TOUCH)</source>
        <translation>P(触及)</translation>
    </message>
    <message>
        <source>P(ruin) · Monte Carlo (10k)</source>
        <translation>P(破产) · 蒙特卡洛 (10k)</translation>
    </message>
    <message>
        <source>P(ruin) · closed-form Vince</source>
        <translation>P(破产) · 闭式解 Vince</translation>
    </message>
    <message>
        <source>P10</source>
        <translation>P10</translation>
    </message>
    <message>
        <source>P50</source>
        <translation>P50</translation>
    </message>
    <message>
        <source>P90</source>
        <translation>P90</translation>
    </message>
    <message>
        <source>P99</source>
        <translation>P99</translation>
    </message>
    <message>
        <source>PAIR SPREAD</source>
        <translation>配对价差</translation>
    </message>
    <message>
        <source>PARTICIPATION</source>
        <translation>参与率</translation>
    </message>
    <message>
        <source>PATTERN RECOGNITION</source>
        <translation>形态识别</translation>
    </message>
    <message>
        <source>PERP FUNDING - OKX (BYOD)</source>
        <translation>永续资金费率 - OKX (BYOD)</translation>
    </message>
    <message>
        <source>PETROLEUM DEMAND</source>
        <translation>石油需求</translation>
    </message>
    <message>
        <source>PIN RISK CALENDAR - SPY</source>
        <translation>钉住风险日历 - SPY</translation>
    </message>
    <message>
        <source>PIVOT POINTS</source>
        <translation>枢轴点</translation>
    </message>
    <message>
        <source>PORTFOLIO EXPOSURE</source>
        <translation>组合敞口</translation>
    </message>
    <message>
        <source>PORTFOLIO GREEKS - BY UNDERLYING</source>
        <translation>组合希腊值 - 按标的</translation>
    </message>
    <message>
        <source>PRE-MARKET SCANNER</source>
        <translation>盘前扫描器</translation>
    </message>
    <message>
        <source>PRICES</source>
        <translation>价格</translation>
    </message>
    <message>
        <source>PUT / CALL RATIO</source>
        <translation>看跌 / 看涨比率</translation>
    </message>
    <message>
        <source>Per-trade sigma</source>
        <translation>每笔 sigma</translation>
    </message>
    <message>
        <source>Pre-market (BMO)</source>
        <translation>盘前 (BMO)</translation>
    </message>
    <message>
        <source>Predicates (all must match)</source>
        <translation>条件 (须全部满足)</translation>
    </message>
    <message>
        <source>Profit Factor</source>
        <translation>盈利因子</translation>
    </message>
    <message>
        <source>QUAKES</source>
        <translation>地震</translation>
    </message>
    <message>
        <source>QUOTE RIBBON</source>
        <translation>报价带</translation>
    </message>
    <message>
        <source>R-MULTIPLE DISTRIBUTION  (last 20 closed)</source>
        <translation>R 倍数分布  (最近 20 笔已平仓)</translation>
    </message>
    <message>
        <source>RATES &amp; CURVE</source>
        <translation>利率 &amp; 曲线</translation>
    </message>
    <message>
        <source>REALIZED</source>
        <translation>已实现</translation>
    </message>
    <message>
        <source>RECESSION WATCH</source>
        <translation>衰退观察</translation>
    </message>
    <message>
        <source>REFINED OUTPUT</source>
        <translation>成品油产量</translation>
    </message>
    <message>
        <source>REGRESSION CHANNEL</source>
        <translation>回归通道</translation>
    </message>
    <message>
        <source>REVERSE REPO (RRP)</source>
        <translation>逆回购 (RRP)</translation>
    </message>
    <message>
        <source>RUIN PROBABILITY</source>
        <translation>破产概率</translation>
    </message>
    <message>
        <source>Results — click Scan to populate</source>
        <translation>结果 — 点击扫描以填充</translation>
    </message>
    <message>
        <source>Risk Dashboard</source>
        <translation>风险仪表盘</translation>
    </message>
    <message>
        <source>Risk per trade</source>
        <translation>每笔风险</translation>
    </message>
    <message>
        <source>Roster not loaded</source>
        <translation>名单未加载</translation>
    </message>
    <message>
        <source>Run Walk-Forward to analyze in-sample vs out-of-sample robustness across rolling windows. No results until a run completes.</source>
        <translation>运行滚动前推，分析各滚动窗口中样本内 vs 样本外的稳健性。运行完成前没有结果。</translation>
    </message>
    <message>
        <source>SAMPLE EQUITY PATH (CUMULATIVE R)</source>
        <translation>样本权益路径 (累计 R)</translation>
    </message>
    <message>
        <source>SANC SHIPS</source>
        <translation>受制裁船只</translation>
    </message>
    <message>
        <source>SANC ZONES</source>
        <translation>制裁区域</translation>
    </message>
    <message>
        <source>SANCTIONS</source>
        <translation>制裁</translation>
    </message>
    <message>
        <source>SCORECARD — NVDA</source>
        <translation>评分卡 — NVDA</translation>
    </message>
    <message>
        <source>SCREENER — as filed</source>
        <translation>选股器 — 按申报原样</translation>
    </message>
    <message>
        <source>SEARCH  /</source>
        <translation>搜索  /</translation>
    </message>
    <message>
        <source>SECTOR ROTATION - CAP-WEIGHTED</source>
        <translation>板块轮动 - 市值加权</translation>
    </message>
    <message>
        <source>SECTOR ROTATION — RS vs SPY</source>
        <translation>板块轮动 — RS vs SPY</translation>
    </message>
    <message>
        <source>SECURITY MASTER</source>
        <translation>证券主数据</translation>
    </message>
    <message>
        <source>SEISMIC</source>
        <translation>地震活动</translation>
    </message>
    <message>
        <source>SESSIONS</source>
        <translation>时段</translation>
    </message>
    <message>
        <source>SHIP LANES</source>
        <translation>航道</translation>
    </message>
    <message>
        <source>SHORT SALE HEAT MAP</source>
        <translation>卖空热力图</translation>
    </message>
    <message>
        <source>SIM excluded</source>
        <translation>不含模拟</translation>
    </message>
    <message>
        <source>SLICES</source>
        <translation>切片</translation>
    </message>
    <message>
        <source>SLIPPAGE ANALYZER</source>
        <translation>滑点分析器</translation>
    </message>
    <message>
        <source>STABLECOIN PEG MONITOR</source>
        <translation>稳定币锚定监视器</translation>
    </message>
    <message>
        <source>STAT-ARB SCANNER  (100-BAR)</source>
        <translation>统计套利扫描器  (100 根K线)</translation>
    </message>
    <message>
        <source>STORMS</source>
        <translation>风暴</translation>
    </message>
    <message>
        <source>SYMBOL COMPARE</source>
        <translation>品种对比</translation>
    </message>
    <message>
        <source>Session Drawdown</source>
        <translation>时段回撤</translation>
    </message>
    <message>
        <source>Shares</source>
        <translation>股数</translation>
    </message>
    <message>
        <source>Sharpe (annualized)</source>
        <translation>夏普 (年化)</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Step back 1% (pauses)</source>
        <translation>后退 1% (暂停)</translation>
    </message>
    <message>
        <source>Step forward 1% (pauses)</source>
        <translation>前进 1% (暂停)</translation>
    </message>
    <message>
        <source>Strategy:</source>
        <translation>策略:</translation>
    </message>
    <message>
        <source>Sweep slow SMA from</source>
        <translation>扫描慢线 SMA，从</translation>
    </message>
    <message>
        <source>TIME MACHINE</source>
        <translation>时光机</translation>
    </message>
    <message>
        <source>TOP</source>
        <translation>前列</translation>
    </message>
    <message>
        <source>TOP 10</source>
        <translation>前 10</translation>
    </message>
    <message>
        <source>TOTAL QTY</source>
        <translation>总数量</translation>
    </message>
    <message>
        <source>TRADE JOURNAL</source>
        <translation>交易日志</translation>
    </message>
    <message>
        <source>TREASURY AUCTIONS</source>
        <translation>国债拍卖</translation>
    </message>
    <message>
        <source>TREASURY BUYBACKS</source>
        <translation>国债回购</translation>
    </message>
    <message>
        <source>TWAP / VWAP Slicer</source>
        <translation>TWAP / VWAP 拆单器</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>今日</translation>
    </message>
    <message>
        <source>Total Return %</source>
        <translation>总收益 %</translation>
    </message>
    <message>
        <source>US CONSUMER</source>
        <translation>美国消费者</translation>
    </message>
    <message>
        <source>US LABOR MARKET</source>
        <translation>美国劳动力市场</translation>
    </message>
    <message>
        <source>USD LIQUIDITY SWAPS</source>
        <translation>美元流动性互换</translation>
    </message>
    <message>
        <source>UST YIELD SPREADS  (rolling, bps)</source>
        <translation>美债收益率利差  (滚动，bps)</translation>
    </message>
    <message>
        <source>Unusual Volume (RVOL≥3)</source>
        <translation>异常成交量 (RVOL≥3)</translation>
    </message>
    <message>
        <source>VENUES</source>
        <translation>交易场所</translation>
    </message>
    <message>
        <source>VESSELS</source>
        <translation>船只</translation>
    </message>
    <message>
        <source>VIEW</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>VOLATILITY CONE</source>
        <translation>波动率锥</translation>
    </message>
    <message>
        <source>VOLATILITY TERM STRUCTURE</source>
        <translation>波动率期限结构</translation>
    </message>
    <message>
        <source>VOLCANOES</source>
        <translation>火山</translation>
    </message>
    <message>
        <source>WILDFIRES</source>
        <translation>野火</translation>
    </message>
    <message>
        <source>WILLIAMS %R</source>
        <translation>Williams %R</translation>
    </message>
    <message>
        <source>WIN</source>
        <translation>盈利</translation>
    </message>
    <message>
        <source>WIN RATE</source>
        <translation>胜率</translation>
    </message>
    <message>
        <source>WORLD MAP — GEOPOLITICAL</source>
        <translation>世界地图 — 地缘政治</translation>
    </message>
    <message>
        <source>Watchlist Filter</source>
        <translation>自选列表过滤器</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>周</translation>
    </message>
    <message>
        <source>Win Rate</source>
        <translation>胜率</translation>
    </message>
    <message>
        <source>Your desk is preparing the morning packet — awaiting bars, calendar and journal...</source>
        <translation>你的交易台正在准备晨间简报包 — 等待K线、日历和交易日志...</translation>
    </message>
    <message>
        <source>added</source>
        <translation>增加</translation>
    </message>
    <message>
        <source>breach</source>
        <translation>突破</translation>
    </message>
    <message>
        <source>buy</source>
        <translation>买入</translation>
    </message>
    <message>
        <source>caution</source>
        <translation>警惕</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>削减</translation>
    </message>
    <message>
        <source>ddd MMM d</source>
        <translation>M月d日 ddd</translation>
    </message>
    <message>
        <source>MMM dd</source>
        <translation>M月dd日</translation>
    </message>
    <message>
        <source>ddd MMM-d</source>
        <translation>M/d ddd</translation>
    </message>
    <message>
        <source>ddd dd MMM yyyy</source>
        <translation>yyyy年M月dd日 ddd</translation>
    </message>
    <message>
        <source>folds</source>
        <translation>折</translation>
    </message>
    <message>
        <source>in</source>
        <translation>分</translation>
    </message>
    <message>
        <source>last night&apos;s Globex high and low</source>
        <translation>昨夜 Globex 的高点和低点</translation>
    </message>
    <message>
        <source>p50</source>
        <translation>p50</translation>
    </message>
    <message>
        <source>risk severity: safe / caution / breach</source>
        <translation>风险等级: 安全 / 警惕 / 突破</translation>
    </message>
    <message>
        <source>safe</source>
        <translation>安全</translation>
    </message>
    <message>
        <source>select a trade</source>
        <translation>选择一笔交易</translation>
    </message>
    <message>
        <source>sessions grouped by bar timestamps (futures day, 22:00 UTC roll) - HOD/LOD = session high/low - VWAP across session bars - IB = first 60 real minutes from session open</source>
        <translation>按K线时间戳划分时段 (期货交易日，22:00 UTC 换日) - HOD/LOD = 时段高点/低点 - VWAP 覆盖时段内全部K线 - IB = 自时段开盘起的前 60 个实际分钟</translation>
    </message>
    <message>
        <source>steps</source>
        <translation>步</translation>
    </message>
    <message>
        <source>the Asia-session high and low</source>
        <translation>亚洲时段的高点和低点</translation>
    </message>
    <message>
        <source>the gamma flip</source>
        <translation>gamma 翻转点</translation>
    </message>
    <message>
        <source>the morning call wall and put wall</source>
        <translation>早盘的看涨墙和看跌墙</translation>
    </message>
    <message>
        <source>to</source>
        <translation>到</translation>
    </message>
    <message>
        <source>today</source>
        <translation>今日</translation>
    </message>
    <message>
        <source>yesterday&apos;s close</source>
        <translation>昨日收盘价</translation>
    </message>
    <message>
        <source>yesterday&apos;s high and low</source>
        <translation>昨日的高点和低点</translation>
    </message>
    <message>
        <source>TAPE LOAD FAILED
%1</source>
        <translation>行情加载失败
%1</translation>
    </message>
    <message>
        <source>Declare Setup</source>
        <translation>声明策略</translation>
    </message>
    <message>
        <source>Declare Setup — Playbook</source>
        <translation>声明策略 — 策略手册</translation>
    </message>
    <message>
        <source>Which playbook?</source>
        <translation>哪个策略手册?</translation>
    </message>
    <message>
        <source>That playbook could not be read.</source>
        <translation>无法读取该策略手册。</translation>
    </message>
    <message>
        <source>That playbook has no named setup node yet — add a Decision or Outcome node to it first.</source>
        <translation>该策略手册还没有已命名的策略节点 — 请先添加一个决策或结果节点。</translation>
    </message>
    <message>
        <source>Declare Setup — %1</source>
        <translation>声明策略 — %1</translation>
    </message>
    <message>
        <source>Which setup am I hunting?</source>
        <translation>我在寻找哪个策略?</translation>
    </message>
    <message>
        <source>Saved to the Sim Gym library as &quot;%1&quot;.
Pick it from Journal ▸ Sim Gym — or export it there as a file to share.</source>
        <translation>已以 &quot;%1&quot; 保存到模拟训练场库。
从 交易日志 ▸ 模拟训练场 中选择 — 或在那里导出为文件以分享。</translation>
    </message>
    <message>
        <source>AGE</source>
        <translation>已过时间</translation>
    </message>
    <message>
        <source>Save Drill Scenario</source>
        <translation>保存演练场景</translation>
    </message>
    <message>
        <source>Not a valid drill scenario file.
%1</source>
        <translation>不是有效的演练场景文件。
%1</translation>
    </message>
    <message>
        <source>Rename Drill</source>
        <translation>重命名演练</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Delete Drill</source>
        <translation>删除演练</translation>
    </message>
    <message>
        <source>Delete &quot;%1&quot; from the library?
The library file is removed; exported copies are unaffected.</source>
        <translation>从库中删除 &quot;%1&quot;?
库文件将被删除；已导出的副本不受影响。</translation>
    </message>
    <message>
        <source>No journaled trades in this scope.
Import a CSV or trade to issue a card.</source>
        <translation>此范围内没有日志记录的交易。
导入 CSV 或进行交易即可生成卡片。</translation>
    </message>
    <message>
        <source>Computed from %1 journaled fills · Verified by your Quorvane journal</source>
        <translation>根据 %1 笔日志成交计算 · 经你的 Quorvane 交易日志验证</translation>
    </message>
    <message>
        <source>R-MULTIPLE DISTRIBUTION</source>
        <translation>R 倍数分布</translation>
    </message>
    <message>
        <source>EQUITY CURVE</source>
        <translation>权益曲线</translation>
    </message>
    <message>
        <source>not enough closed trades for a curve</source>
        <translation>已平仓交易不足，无法绘制曲线</translation>
    </message>
    <message>
        <source>EDGE — BY TAG</source>
        <translation>优势 — 按标签</translation>
    </message>
    <message>
        <source>EDGE — BY SYMBOL</source>
        <translation>优势 — 按品种</translation>
    </message>
    <message>
        <source>EXIT EFFICIENCY · WHAT I LEAVE ON THE TABLE</source>
        <translation>出场效率 · 我留在桌上的利润</translation>
    </message>
    <message>
        <source>EXIT EFFICIENCY</source>
        <translation>出场效率</translation>
    </message>
    <message>
        <source>LEFT ON TABLE</source>
        <translation>留在桌上</translation>
    </message>
    <message>
        <source>MEDIAN TRADE</source>
        <translation>交易中位数</translation>
    </message>
    <message>
        <source>HEAT TAKEN</source>
        <translation>承受的逆向波动</translation>
    </message>
    <message>
        <source>GRADED TRADES</source>
        <translation>已评分交易</translation>
    </message>
    <message>
        <source>no trade in this filter has a live-captured peak — imported fills carry no excursion</source>
        <translation>此筛选中没有交易带有实时记录的峰值 — 导入的成交不含波动幅度</translation>
    </message>
    <message>
        <source>trade in this terminal and the excursion capture starts on the first tick</source>
        <translation>在本终端交易，波动幅度记录将从第一个跳动开始</translation>
    </message>
    <message>
        <source>GIVEBACK · % OF PEAK</source>
        <translation>回吐 · 占峰值 %</translation>
    </message>
    <message>
        <source>REALIZED vs PEAK · BY TAG</source>
        <translation>已实现 vs 峰值 · 按标签</translation>
    </message>
    <message>
        <source>EDGE — BY DEALER REGIME</source>
        <translation>优势 — 按做市商状态</translation>
    </message>
    <message>
        <source>no closed trades in range</source>
        <translation>区间内无已平仓交易</translation>
    </message>
    <message>
        <source>no levels scored yet</source>
        <translation>尚无已评分的价位</translation>
    </message>
    <message>
        <source>REACTION SIZE · TICKS</source>
        <translation>反应幅度 · 跳</translation>
    </message>
    <message>
        <source>no measured reactions yet</source>
        <translation>尚无已测量的反应</translation>
    </message>
    <message>
        <source>DECAY · DO LEVELS AGE?</source>
        <translation>衰减 · 价位会老化吗?</translation>
    </message>
    <message>
        <source>no aged touches yet</source>
        <translation>尚无老化的触及</translation>
    </message>
    <message>
        <source>LEVELS · ANALYSIS SCORECARD</source>
        <translation>价位 · 分析记分卡</translation>
    </message>
    <message>
        <source>draw + score some levels first — this board grades them honestly</source>
        <translation>请先绘制并评分一些价位 — 此看板会如实评判它们</translation>
    </message>
    <message>
        <source>BEST LEVEL TYPE</source>
        <translation>最佳价位类型</translation>
    </message>
    <message>
        <source>RESPECT RATE</source>
        <translation>有效率</translation>
    </message>
    <message>
        <source>TOTAL LEVELS</source>
        <translation>价位总数</translation>
    </message>
    <message>
        <source>TOTAL TOUCHES</source>
        <translation>触及总数</translation>
    </message>
    <message>
        <source>EXPECTANCY AT LEVELS</source>
        <translation>价位处期望值</translation>
    </message>
    <message>
        <source>FILL QUALITY · AGAINST THE RECORDED BOOK</source>
        <translation>成交质量 · 对照录制的盘口</translation>
    </message>
    <message>
        <source>SPREAD + SLIPPAGE</source>
        <translation>价差 + 滑点</translation>
    </message>
    <message>
        <source>AVG PER FILL</source>
        <translation>每笔成交平均</translation>
    </message>
    <message>
        <source>60 S AFTER</source>
        <translation>60 秒后</translation>
    </message>
    <message>
        <source>GRADED FILLS</source>
        <translation>已评分成交</translation>
    </message>
    <message>
        <source>QUEUE AHEAD</source>
        <translation>前方排队</translation>
    </message>
    <message>
        <source>no live fills in this filter - sim, replay and the Veylor desk are not graded</source>
        <translation>此筛选中无实盘成交 - 模拟、回放和 Veylor 工作台不参与评分</translation>
    </message>
    <message>
        <source>reading the recorded book around each fill</source>
        <translation>正在读取每笔成交前后录制的盘口</translation>
    </message>
    <message>
        <source>none of these fills has a recorded book at its time</source>
        <translation>这些成交在其时间点都没有录制的盘口</translation>
    </message>
    <message>
        <source>BY HOUR (NEW YORK)</source>
        <translation>按小时 (纽约)</translation>
    </message>
    <message>
        <source>HOUR</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>FILLS</source>
        <translation>成交</translation>
    </message>
    <message>
        <source>AVG TICKS</source>
        <translation>平均跳数</translation>
    </message>
    <message>
        <source>COSTLIEST FILLS</source>
        <translation>成本最高的成交</translation>
    </message>
    <message>
        <source>WHEN</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>TICKS</source>
        <translation>跳数</translation>
    </message>
    <message>
        <source>select a series chip above</source>
        <translation>请选择上方的序列标签</translation>
    </message>
    <message>
        <source>no trades linked to a playbook setup yet</source>
        <translation>尚无交易链接到策略手册中的策略</translation>
    </message>
    <message>
        <source>R DISTRIBUTION · EXPECTANCY</source>
        <translation>R 分布 · 期望值</translation>
    </message>
    <message>
        <source>EXPECTANCY</source>
        <translation>期望值</translation>
    </message>
    <message>
        <source>AVG WIN R</source>
        <translation>平均盈利 R</translation>
    </message>
    <message>
        <source>AVG LOSS R</source>
        <translation>平均亏损 R</translation>
    </message>
    <message>
        <source>STREAK W/L</source>
        <translation>连胜/连败</translation>
    </message>
    <message>
        <source>no R data — bracket stops define risk</source>
        <translation>无 R 数据 — 括号单止损定义风险</translation>
    </message>
    <message>
        <source>EDGE — BY PLAYBOOK SETUP</source>
        <translation>优势 — 按策略手册策略</translation>
    </message>
    <message>
        <source>HELD TO PLAN · MY BRACKET ON THE RECORDED TAPE</source>
        <translation>按计划持有 · 我的括号单在录制行情上</translation>
    </message>
    <message>
        <source>HELD TO PLAN</source>
        <translation>按计划持有</translation>
    </message>
    <message>
        <source>AS TRADED</source>
        <translation>实际交易</translation>
    </message>
    <message>
        <source>THE PLAN&apos;S EDGE</source>
        <translation>计划的优势</translation>
    </message>
    <message>
        <source>REPLAYED</source>
        <translation>回放结果</translation>
    </message>
    <message>
        <source>no live trade in this filter was opened with a bracket - the plan is the TP/SL at entry</source>
        <translation>此筛选中没有以括号单开仓的实盘交易 - 计划即入场时的 TP/SL</translation>
    </message>
    <message>
        <source>reading the recorded tape after each entry</source>
        <translation>正在读取每次入场后的录制行情</translation>
    </message>
    <message>
        <source>EACH TRADE AGAINST ITS OWN PLAN</source>
        <translation>每笔交易对照其自身计划</translation>
    </message>
    <message>
        <source>DIFFERENCE</source>
        <translation>差额</translation>
    </message>
    <message>
        <source>TAKEN</source>
        <translation>实际</translation>
    </message>
    <message>
        <source>IMAGES</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Verified in %1 → %2 (%3). %4</source>
        <translation>已在 %1 验证 → %2 (%3)。%4</translation>
    </message>
    <message>
        <source>Wrote %1 (%2) in %3.%4</source>
        <translation>已写入 %1 (%2)，耗时 %3。%4</translation>
    </message>
    <message>
        <source>Verified · %1</source>
        <translation>已验证 · %1</translation>
    </message>
    <message>
        <source>Lifted. The next run on the timer takes a real snapshot; if it still cannot be read back and proved it stops again and says so in these words. BACK UP NOW answers that now instead of later.</source>
        <translation>已解除。计时器下次运行时将生成真实快照；如果仍无法回读并验证，它会再次停止并用这段文字说明。立即备份 可以现在就给出答案，而不必等待。</translation>
    </message>
    <message>
        <source>Lifted. The timer is not running this session, so BACK UP NOW is the only thing that will take one.</source>
        <translation>已解除。本次会话计时器未运行，因此只有 立即备份 会生成快照。</translation>
    </message>
    <message>
        <source>Staged. Your current book was archived to %1 first. The swap happens the next time you launch — close and reopen when you are ready.</source>
        <translation>已暂存。你当前的账簿已先归档到 %1。替换将在下次启动时进行 — 准备好后关闭并重新打开。</translation>
    </message>
    <message>
        <source>capture is on disk but will not decode</source>
        <translation>截图在磁盘上但无法解码</translation>
    </message>
    <message>
        <source>Attach an image to a trade</source>
        <translation>为交易附加图片</translation>
    </message>
    <message>
        <source>Attach Capture</source>
        <translation>附加截图</translation>
    </message>
    <message>
        <source>File this image against:</source>
        <translation>将此图片归档到:</translation>
    </message>
    <message>
        <source>ATTACH…</source>
        <translation>附加…</translation>
    </message>
    <message>
        <source>RESULT</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>LOSSES</source>
        <translation>亏损</translation>
    </message>
    <message>
        <source>TAG</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>click a tile for the full capture</source>
        <translation>点击图块查看完整截图</translation>
    </message>
    <message>
        <source>%1 capture recorded but missing from disk</source>
        <translation>已记录 %1 张截图但磁盘中缺失</translation>
    </message>
    <message>
        <source>%1 captures recorded but missing from disk</source>
        <translation>已记录 %1 张截图但磁盘中缺失</translation>
    </message>
    <message>
        <source>No captures in this filter.</source>
        <translation>此筛选中没有截图。</translation>
    </message>
    <message>
        <source>No closed trades in this filter to attach to. Widen the range or clear the filters and try again.</source>
        <translation>此筛选中没有可附加的已平仓交易。请扩大范围或清除筛选后重试。</translation>
    </message>
    <message>
        <source>That image could not be filed. It has to be a readable image file, and the journal folder has to be writable.</source>
        <translation>无法归档该图片。必须是可读取的图片文件，且日志文件夹必须可写。</translation>
    </message>
    <message>
        <source>Nothing was imported — %1 Your journal is untouched.</source>
        <translation>未导入任何内容 — %1 你的交易日志未受影响。</translation>
    </message>
    <message>
        <source>Delete “%1” and its %2 connection?</source>
        <translation>删除“%1”及其 %2 个连接?</translation>
    </message>
    <message>
        <source>Delete “%1” and its %2 connections?</source>
        <translation>删除“%1”及其 %2 个连接?</translation>
    </message>
    <message>
        <source>Snapshot store unavailable (SQLite driver missing) — Import/Export JSON still works.</source>
        <translation>快照存储不可用 (缺少 SQLite 驱动) — 导入/导出 JSON 仍可使用。</translation>
    </message>
    <message>
        <source>SAVE AS…</source>
        <translation>另存为…</translation>
    </message>
    <message>
        <source>LOAD…</source>
        <translation>加载…</translation>
    </message>
    <message>
        <source>IMPORT JSON…</source>
        <translation>导入 JSON…</translation>
    </message>
    <message>
        <source>EXPORT JSON…</source>
        <translation>导出 JSON…</translation>
    </message>
    <message>
        <source>FIT</source>
        <translation>适应</translation>
    </message>
    <message>
        <source>LABEL</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Decision</source>
        <translation>决策</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>分组</translation>
    </message>
    <message>
        <source>ACCENT</source>
        <translation>强调色</translation>
    </message>
    <message>
        <source>NOTE</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>CONNECTION</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>未保存的更改</translation>
    </message>
    <message>
        <source>Discard unsaved changes to the current playbook?</source>
        <translation>放弃当前策略手册的未保存更改?</translation>
    </message>
    <message>
        <source>DISCARD</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Save Playbook</source>
        <translation>保存策略手册</translation>
    </message>
    <message>
        <source>The snapshot could not be saved.</source>
        <translation>无法保存快照。</translation>
    </message>
    <message>
        <source>Save Playbook As</source>
        <translation>策略手册另存为</translation>
    </message>
    <message>
        <source>Snapshot name:</source>
        <translation>快照名称:</translation>
    </message>
    <message>
        <source>No saved playbooks yet.</source>
        <translation>尚无已保存的策略手册。</translation>
    </message>
    <message>
        <source>LOAD</source>
        <translation>加载</translation>
    </message>
    <message>
        <source>That snapshot could not be read.</source>
        <translation>无法读取该快照。</translation>
    </message>
    <message>
        <source>Import Playbook</source>
        <translation>导入策略手册</translation>
    </message>
    <message>
        <source>Could not open the file.</source>
        <translation>无法打开文件。</translation>
    </message>
    <message>
        <source>Not a valid playbook JSON document.</source>
        <translation>不是有效的策略手册 JSON 文档。</translation>
    </message>
    <message>
        <source>Export Playbook</source>
        <translation>导出策略手册</translation>
    </message>
    <message>
        <source>Could not write the file.</source>
        <translation>无法写入文件。</translation>
    </message>
    <message>
        <source>Convert To Group</source>
        <translation>转换为分组</translation>
    </message>
    <message>
        <source>Group frames are containers, not graph nodes — converting removes this node&apos;s %1 connection. Continue?</source>
        <translation>分组框是容器，不是图节点 — 转换将删除此节点的 %1 个连接。继续?</translation>
    </message>
    <message>
        <source>Group frames are containers, not graph nodes — converting removes this node&apos;s %1 connections. Continue?</source>
        <translation>分组框是容器，不是图节点 — 转换将删除此节点的 %1 个连接。继续?</translation>
    </message>
    <message>
        <source>CONVERT</source>
        <translation>转换</translation>
    </message>
    <message>
        <source>PLAN · MORNING</source>
        <translation>计划 · 早盘</translation>
    </message>
    <message>
        <source>REVIEW · AT THE BELL</source>
        <translation>复盘 · 收盘</translation>
    </message>
    <message>
        <source>%1 scratch</source>
        <translation>%1 笔保本</translation>
    </message>
    <message>
        <source>%1 scratches</source>
        <translation>%1 笔保本</translation>
    </message>
    <message>
        <source>FEE — where this row&apos;s commission came from:
    ·    your broker&apos;s own number on every fill
    ≈    estimated from your commission schedule
    ?    at least one fill&apos;s commission is unverified — that NET is not one this journal can certify
A trade whose fills disagree shows the worst of them.</source>
        <translation>费用 — 此行佣金的来源:
    ·    每笔成交均为券商自己的数字
    ≈    根据你的佣金表估算
    ?    至少一笔成交的佣金未经核实 — 该净额不是本日志可以证明的
成交来源不一致的交易显示其中最差的一项。</translation>
    </message>
    <message>
        <source>Commission: your broker&apos;s own number on every fill. This NET is a net.</source>
        <translation>佣金: 每笔成交均为券商自己的数字。此净额是真正的净额。</translation>
    </message>
    <message>
        <source>Commission: estimated from your schedule (Settings &gt; Risk &gt; Commission schedule) — no broker number came with these fills. This NET is an estimate.</source>
        <translation>佣金: 根据你的佣金表估算 (设置 &gt; 风险 &gt; 佣金表) — 这些成交未附带券商数字。此净额为估算值。</translation>
    </message>
    <message>
        <source>Commission: $%1 recorded, but at least one fill doesn&apos;t say where its number came from (journaled before provenance was tracked). This NET is not one the journal can certify.</source>
        <translation>佣金: 已记录 $%1，但至少一笔成交未说明数字来源 (在开始追踪来源之前记入日志)。此净额不是本日志可以证明的。</translation>
    </message>
    <message>
        <source>Commission: at least one fill has NO fee data (others are estimated from your schedule). This NET is really a gross.</source>
        <translation>佣金: 至少一笔成交没有费用数据 (其他根据你的佣金表估算)。此净额实际上是毛额。</translation>
    </message>
    <message>
        <source>Commission: at least one fill has NO fee data — no broker number came with it and no rate is configured for the symbol. This NET is really a gross.</source>
        <translation>佣金: 至少一笔成交没有费用数据 — 未附带券商数字，且该品种未配置费率。此净额实际上是毛额。</translation>
    </message>
    <message>
        <source>AVG R</source>
        <translation>平均 R</translation>
    </message>
    <message>
        <source>QTY (PEAK)</source>
        <translation>数量 (峰值)</translation>
    </message>
    <message>
        <source>R MULTIPLE</source>
        <translation>R 倍数</translation>
    </message>
    <message>
        <source>MFE / MAE</source>
        <translation>MFE / MAE</translation>
    </message>
    <message>
        <source>FEES</source>
        <translation>费用</translation>
    </message>
    <message>
        <source>NO TRADES YET — fills build the journal automatically as you trade</source>
        <translation>尚无交易 — 交易时成交会自动生成交易日志</translation>
    </message>
    <message>
        <source>Exit Efficiency — what you leave on the table, from the MFE/MAE
this terminal marks per tick. Imported trades carry no excursion,
so they are excluded and counted, never scored.</source>
        <translation>出场效率 — 根据本终端逐跳动标记的 MFE/MAE
看你留在桌上的利润。导入的交易不含波动幅度，
因此被排除并计数，从不评分。</translation>
    </message>
    <message>
        <source>The Day — the debrief the ship reads back off your own record,
beside the day card: rate it, tag it, plan in the morning,
review at the bell.</source>
        <translation>今天 — 飞船根据你自己的记录读回的复盘，
在当日卡片旁: 评分、打标签、早上做计划，
收盘时复盘。</translation>
    </message>
    <message>
        <source>By Dealer Regime — expectancy split by the gamma state frozen at
ENTRY on each trade. Trades opened without a gamma read say so;
the regime is never re-derived from today&apos;s book.</source>
        <translation>按做市商状态 — 按每笔交易入场时冻结的 gamma 状态
拆分期望值。开仓时没有 gamma 读数的交易会注明；
状态绝不会根据今天的账簿重新推算。</translation>
    </message>
    <message>
        <source>Fill Quality - every live fill against the recorded book: what I
paid against the mid when I traded, by hour, and where the market
went in the minute after. Sim, replay and the Veylor desk are not
graded; a fill with no recorded book at its time says so.</source>
        <translation>成交质量 - 每笔实盘成交对照录制的盘口: 我交易时相对中间价
付出了多少，按小时，以及之后一分钟
市场走向何处。模拟、回放和 Veylor 工作台不参与
评分；其时间点没有录制盘口的成交会注明。</translation>
    </message>
    <message>
        <source>Held to Plan - each live trade&apos;s bracket (the TP/SL at entry)
replayed on the recorded tape after the entry: what holding to my
own plan would have made, trade by trade. A model: the target needs
a tick through it, a minute that reached both levels is ambiguous.</source>
        <translation>按计划持有 - 每笔实盘交易的括号单 (入场时的 TP/SL)
在入场后的录制行情上回放: 坚持我自己的计划
会赚多少，逐笔列出。这是模型: 目标需要
被穿越一个跳动，同时触及两个价位的那一分钟视为不确定。</translation>
    </message>
    <message>
        <source>BLOTTER</source>
        <translation>交易记录</translation>
    </message>
    <message>
        <source>ANALYTICS</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>EXITS</source>
        <translation>出场</translation>
    </message>
    <message>
        <source>ADD TRADE…</source>
        <translation>添加交易…</translation>
    </message>
    <message>
        <source>AUTO-IMPORT…</source>
        <translation>自动导入…</translation>
    </message>
    <message>
        <source>EXPORT CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <source>MANAGE TAGS…</source>
        <translation>管理标签…</translation>
    </message>
    <message>
        <source>EXPORT REPORT CARD…</source>
        <translation>导出成绩单…</translation>
    </message>
    <message>
        <source>BACKUP &amp;&amp; EXPORT…</source>
        <translation>备份 &amp;&amp; 导出…</translation>
    </message>
    <message>
        <source>SETUP · PLAYBOOK</source>
        <translation>策略 · 策略手册</translation>
    </message>
    <message>
        <source>TRADE NOTE</source>
        <translation>交易备注</translation>
    </message>
    <message>
        <source>DAY NOTE</source>
        <translation>当日备注</translation>
    </message>
    <message>
        <source>%1 trades selected — the editor edits the current row only. Right-click to tag all %1, or Ctrl+D to copy the row above&apos;s tags.</source>
        <translation>已选择 %1 笔交易 — 编辑器仅编辑当前行。右键可为全部 %1 笔打标签，或按 Ctrl+D 复制上一行的标签。</translation>
    </message>
    <message>
        <source>Session closed — your debrief is on the DAY board.</source>
        <translation>会话已结束 — 你的复盘在 当日 看板上。</translation>
    </message>
    <message>
        <source>Trades journal themselves.</source>
        <translation>交易会自动记入日志。</translation>
    </message>
    <message>
        <source>Route your orders through a connected broker and every live fill logs itself here. No typing.</source>
        <translation>通过已连接的券商下单，每笔实盘成交都会自动记录在这里。无需手动输入。</translation>
    </message>
    <message>
        <source>Order routing today: Rithmic and FIX brokers. Data-only connections don&apos;t journal fills yet — use IMPORT CSV.</source>
        <translation>当前下单路由: Rithmic 和 FIX 券商。仅数据连接暂不记录成交 — 请使用 导入 CSV。</translation>
    </message>
    <message>
        <source>Select a trade first.</source>
        <translation>请先选择一笔交易。</translation>
    </message>
    <message>
        <source>Nothing above the selection to copy tags from.</source>
        <translation>所选行上方没有可复制标签的交易。</translation>
    </message>
    <message>
        <source>The trade above has no tags to copy.</source>
        <translation>上方的交易没有可复制的标签。</translation>
    </message>
    <message>
        <source>Journal write refused — no tags were changed.</source>
        <translation>日志写入被拒绝 — 未更改任何标签。</translation>
    </message>
    <message>
        <source>Already carries those tags — nothing to copy.</source>
        <translation>已带有这些标签 — 无需复制。</translation>
    </message>
    <message>
        <source>Copied %1 tag%2 from the trade above onto %3 trade%4.</source>
        <translation>已将上方交易的 %1 个标签%2复制到 %3 笔交易%4。</translation>
    </message>
    <message>
        <source>No change — tags already as asked.</source>
        <translation>无变化 — 标签已符合要求。</translation>
    </message>
    <message>
        <source>%1 %2 trade%3.</source>
        <translation>%1 %2 笔交易%3。</translation>
    </message>
    <message>
        <source>Cleared tags on</source>
        <translation>已清除标签:</translation>
    </message>
    <message>
        <source>Tagged</source>
        <translation>已打标签:</translation>
    </message>
    <message>
        <source>Deleted %1.</source>
        <translation>已删除 %1。</translation>
    </message>
    <message>
        <source>Trade restored.</source>
        <translation>交易已恢复。</translation>
    </message>
    <message>
        <source>Restore FAILED — the journal database refused the write. Try again.</source>
        <translation>恢复失败 — 日志数据库拒绝写入。请重试。</translation>
    </message>
    <message>
        <source>Nothing to restore.</source>
        <translation>没有可恢复的内容。</translation>
    </message>
    <message>
        <source>open</source>
        <translation>持仓中</translation>
    </message>
    <message>
        <source>LAST 7 DAYS</source>
        <translation>最近 7 天</translation>
    </message>
    <message>
        <source>LAST 30 DAYS</source>
        <translation>最近 30 天</translation>
    </message>
    <message>
        <source>ALL TIME</source>
        <translation>全部时间</translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>更改…</translation>
    </message>
    <message>
        <source>Auto-import stopped.</source>
        <translation>自动导入已停止。</translation>
    </message>
    <message>
        <source>Auto-importing new export files from %1</source>
        <translation>正在从 %1 自动导入新导出文件</translation>
    </message>
    <message>
        <source>Exporting %1 trade(s)…</source>
        <translation>正在导出 %1 笔交易…</translation>
    </message>
    <message>
        <source>Exported %1 trade(s) → %2</source>
        <translation>已导出 %1 笔交易 → %2</translation>
    </message>
    <message>
        <source>Export FAILED — could not write %1</source>
        <translation>导出失败 — 无法写入 %1</translation>
    </message>
    <message>
        <source>Export report card</source>
        <translation>导出成绩单</translation>
    </message>
    <message>
        <source>Report Card</source>
        <translation>成绩单</translation>
    </message>
    <message>
        <source>Could not write the PNG.</source>
        <translation>无法写入 PNG。</translation>
    </message>
    <message>
        <source>Day Card</source>
        <translation>当日卡片</translation>
    </message>
    <message>
        <source>No closed trades today — nothing to card yet.</source>
        <translation>今日无已平仓交易 — 暂无可生成卡片的内容。</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>策略</translation>
    </message>
    <message>
        <source>Mistake</source>
        <translation>失误</translation>
    </message>
    <message>
        <source>Emotion</source>
        <translation>情绪</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>THE TAPE · ONE ROW A MINUTE, NEWEST FIRST</source>
        <translation>行情 · 每分钟一行，最新在前</translation>
    </message>
    <message>
        <source>MOVE</source>
        <translation>变动</translation>
    </message>
    <message>
        <source>DEALERS</source>
        <translation>做市商</translation>
    </message>
    <message>
        <source>SINCE START</source>
        <translation>开始以来</translation>
    </message>
    <message>
        <source>CONTRACTS PER +1 PT ACROSS THE GRID</source>
        <translation>整个网格每 +1 点的合约数</translation>
    </message>
    <message>
        <source>What Happened Last Time</source>
        <translation>上次发生了什么</translation>
    </message>
    <message>
        <source>What followed, not a forecast. Points at the chosen price. MATCH ranks closeness, not a probability.</source>
        <translation>这是之后的实际走势，不是预测。在所选价格处的点数。匹配度 按接近程度排名，不是概率。</translation>
    </message>
    <message>
        <source>WHAT FOLLOWED</source>
        <translation>之后走势</translation>
    </message>
    <message>
        <source>UP</source>
        <translation>上涨</translation>
    </message>
    <message>
        <source>P25</source>
        <translation>P25</translation>
    </message>
    <message>
        <source>P75</source>
        <translation>P75</translation>
    </message>
    <message>
        <source>ALL DAYS UP</source>
        <translation>所有日 上涨</translation>
    </message>
    <message>
        <source>ALL DAYS MED</source>
        <translation>所有日 中位数</translation>
    </message>
    <message>
        <source>NEXT 60 MIN · MEDIAN WITH P25-P75</source>
        <translation>之后 60 分钟 · 中位数及 P25-P75</translation>
    </message>
    <message>
        <source>THE MATCHES · CLICK ONE TO REPLAY IT</source>
        <translation>匹配结果 · 点击一项回放</translation>
    </message>
    <message>
        <source>MATCH</source>
        <translation>匹配度</translation>
    </message>
    <message>
        <source>Study Wind Tunnel</source>
        <translation>指标风洞</translation>
    </message>
    <message>
        <source>AFTER</source>
        <translation>之后</translation>
    </message>
    <message>
        <source>FIRINGS</source>
        <translation>触发</translation>
    </message>
    <message>
        <source>YOUR WAY</source>
        <translation>对你有利</translation>
    </message>
    <message>
        <source>95% RANGE</source>
        <translation>95% 区间</translation>
    </message>
    <message>
        <source>ALL BARS</source>
        <translation>所有K线</translation>
    </message>
    <message>
        <source>MFE</source>
        <translation>MFE</translation>
    </message>
    <message>
        <source>MAE</source>
        <translation>MAE</translation>
    </message>
    <message>
        <source>FIRINGS, NEWEST FIRST · CLICK ONE TO REPLAY IT</source>
        <translation>触发记录，最新在前 · 点击一项回放</translation>
    </message>
    <message>
        <source>Bug Report</source>
        <translation>错误报告</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>报告已复制到剪贴板。</translation>
    </message>
    <message>
        <source>Please describe what happened first.</source>
        <translation>请先描述发生了什么。</translation>
    </message>
    <message>
        <source>Couldn&apos;t Send</source>
        <translation>无法发送</translation>
    </message>
    <message>
        <source>I couldn&apos;t reach the server right now. Your full report has been copied to your clipboard — please paste it to me in Discord, or email </source>
        <translation>我现在无法连接服务器。你的完整报告已复制到剪贴板 — 请在 Discord 中粘贴给我，或发送邮件至 </translation>
    </message>
    <message>
        <source>Report Sent</source>
        <translation>报告已发送</translation>
    </message>
    <message>
        <source>Thanks — your report reached me. I&apos;ll follow up if I need more detail.</source>
        <translation>谢谢 — 我已收到你的报告。如需更多细节我会跟进。</translation>
    </message>
    <message>
        <source>Databank empty — databank.json is missing beside the executable.</source>
        <translation>资料库为空 — 可执行文件旁缺少 databank.json。</translation>
    </message>
    <message>
        <source>Every fact the ship answers from, in one place. Pick a section on the left, or just type to filter.</source>
        <translation>飞船回答所依据的所有资料，集中在一处。在左侧选择章节，或直接输入以过滤。</translation>
    </message>
    <message>
        <source>Read-only: this pane renders the databank exactly — what you read here is what the ship says.</source>
        <translation>只读: 此窗格完全按资料库呈现 — 你在这里读到的就是飞船所说的。</translation>
    </message>
    <message>
        <source>SECTION</source>
        <translation>章节</translation>
    </message>
    <message>
        <source>%1 entries — arrows walk them, typing filters.</source>
        <translation>%1 个条目 — 方向键浏览，输入以过滤。</translation>
    </message>
    <message>
        <source>COMMON MISREAD</source>
        <translation>常见误读</translation>
    </message>
    <message>
        <source>SPOKEN LINE</source>
        <translation>播报语句</translation>
    </message>
    <message>
        <source>ALSO ANSWERS TO</source>
        <translation>别名</translation>
    </message>
    <message>
        <source>Describes the &quot;%1&quot; panel — open it from Add Panel or the Ctrl+P palette.</source>
        <translation>描述 &quot;%1&quot; 面板 — 可从 添加面板 或 Ctrl+P 命令面板打开。</translation>
    </message>
    <message>
        <source>TICK VALUE</source>
        <translation>每跳价值</translation>
    </message>
    <message>
        <source>TICK SIZE</source>
        <translation>最小变动价位</translation>
    </message>
    <message>
        <source>no chart pane — open the Chart panel and this fills in</source>
        <translation>无图表窗格 — 打开图表面板后此处会填充</translation>
    </message>
    <message>
        <source>none on %1 — arm a draw tool on the chart to place one</source>
        <translation>%1 上没有 — 在图表上启用绘图工具来放置一个</translation>
    </message>
    <message>
        <source>no chart pane</source>
        <translation>无图表窗格</translation>
    </message>
    <message>
        <source>none — add one from the chart&apos;s STUDIES button</source>
        <translation>无 — 从图表的 指标 按钮添加</translation>
    </message>
    <message>
        <source>HIDDEN</source>
        <translation>已隐藏</translation>
    </message>
    <message>
        <source>Dur</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>▶ Audition</source>
        <translation>▶ 试听</translation>
    </message>
    <message>
        <source>■ Stop</source>
        <translation>■ 停止</translation>
    </message>
    <message>
        <source>Assign → event</source>
        <translation>分配 → 事件</translation>
    </message>
    <message>
        <source>Cue</source>
        <translation>提示音</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>来源</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>▶ A (current)</source>
        <translation>▶ A (当前)</translation>
    </message>
    <message>
        <source>▶ B (candidate)</source>
        <translation>▶ B (候选)</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>标准化</translation>
    </message>
    <message>
        <source>Import manifest…</source>
        <translation>导入清单…</translation>
    </message>
    <message>
        <source>%1 file(s) in the library%2.</source>
        <translation>库中有 %1 个文件%2。</translation>
    </message>
    <message>
        <source>(capped)</source>
        <translation>(已达上限)</translation>
    </message>
    <message>
        <source>%1  ·  vol %2%</source>
        <translation>%1  ·  音量 %2%</translation>
    </message>
    <message>
        <source>Looping bed</source>
        <translation>循环背景音</translation>
    </message>
    <message>
        <source>silent</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>your pick</source>
        <translation>你的选择</translation>
    </message>
    <message>
        <source>(silent)</source>
        <translation>(静音)</translation>
    </message>
    <message>
        <source>Audition: %1 (×%2%3)</source>
        <translation>试听: %1 (×%2%3)</translation>
    </message>
    <message>
        <source>, via the %1 mixer</source>
        <translation>，经由 %1 混音器</translation>
    </message>
    <message>
        <source>%1 → %2 (normalized).</source>
        <translation>%1 → %2 (已标准化)。</translation>
    </message>
    <message>
        <source>A: current &quot;%1&quot; cue.</source>
        <translation>A: 当前 &quot;%1&quot; 提示音。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cleared — back to %2.</source>
        <translation>&quot;%1&quot; 已清除 — 恢复为 %2。</translation>
    </message>
    <message>
        <source>the built-in cue</source>
        <translation>内置提示音</translation>
    </message>
    <message>
        <source>&quot;%1&quot; gain → ×%2.</source>
        <translation>&quot;%1&quot; 增益 → ×%2。</translation>
    </message>
    <message>
        <source>UNKNOWN KEY</source>
        <translation>未知键</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>OGG (not decodable)</source>
        <translation>OGG (无法解码)</translation>
    </message>
    <message>
        <source>MISSING</source>
        <translation>缺失</translation>
    </message>
    <message>
        <source>%1 (unknown key)</source>
        <translation>%1 (未知键)</translation>
    </message>
    <message>
        <source>Normalizing %1 cue(s)…</source>
        <translation>正在标准化 %1 个提示音…</translation>
    </message>
    <message>
        <source>Import manifest</source>
        <translation>导入清单</translation>
    </message>
    <message>
        <source>Could not read %1.</source>
        <translation>无法读取 %1。</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>目标</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Apply checked</source>
        <translation>应用已勾选项</translation>
    </message>
    <message>
        <source>Manifest applied: %1 mapping(s) written, %2 skipped/rejected.</source>
        <translation>清单已应用: 写入 %1 个映射，跳过/拒绝 %2 个。</translation>
    </message>
    <message>
        <source>Ambient bed off</source>
        <translation>环境背景音关闭</translation>
    </message>
    <message>
        <source>Tape off</source>
        <translation>行情音关闭</translation>
    </message>
    <message>
        <source>Tape ON — per-tick up/down audio for the active symbol (volume: Settings → Audio, Market tape)</source>
        <translation>行情音开启 — 当前品种逐跳涨/跌音效 (音量: 设置 → 音频，行情音)</translation>
    </message>
    <message>
        <source>Tape ARMED but silenced — unmute audio (or leave minimal mode / re-enable the Market category) to hear it</source>
        <translation>行情音已启用但被静音 — 取消音频静音 (或退出极简模式 / 重新启用行情类别) 即可听到</translation>
    </message>
    <message>
        <source>✓ Talk</source>
        <translation>✓ 对话</translation>
    </message>
    <message>
        <source>✕ Talk</source>
        <translation>✕ 对话</translation>
    </message>
    <message>
        <source>Alert triggered</source>
        <translation>预警已触发</translation>
    </message>
    <message>
        <source>Critical / stop-out</source>
        <translation>严重 / 止损出局</translation>
    </message>
    <message>
        <source>Price cross</source>
        <translation>价格穿越</translation>
    </message>
    <message>
        <source>Order submitted</source>
        <translation>订单已提交</translation>
    </message>
    <message>
        <source>Order filled</source>
        <translation>订单已成交</translation>
    </message>
    <message>
        <source>Order rejected</source>
        <translation>订单被拒绝</translation>
    </message>
    <message>
        <source>Feed connected</source>
        <translation>数据源已连接</translation>
    </message>
    <message>
        <source>Feed disconnected</source>
        <translation>数据源已断开</translation>
    </message>
    <message>
        <source>Flatten / kill</source>
        <translation>全部平仓 / 紧急停止</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Session bell</source>
        <translation>时段铃声</translation>
    </message>
    <message>
        <source>UI click (buttons)</source>
        <translation>界面点击 (按钮)</translation>
    </message>
    <message>
        <source>Tab switch</source>
        <translation>切换标签页</translation>
    </message>
    <message>
        <source>Panel docked</source>
        <translation>面板已停靠</translation>
    </message>
    <message>
        <source>Panel closed</source>
        <translation>面板已关闭</translation>
    </message>
    <message>
        <source>Panel floated</source>
        <translation>面板已浮动</translation>
    </message>
    <message>
        <source>Menu opened</source>
        <translation>菜单已打开</translation>
    </message>
    <message>
        <source>Order working (ack)</source>
        <translation>订单挂单中 (ack)</translation>
    </message>
    <message>
        <source>Partial fill</source>
        <translation>部分成交</translation>
    </message>
    <message>
        <source>Order canceled</source>
        <translation>订单已撤销</translation>
    </message>
    <message>
        <source>Stop hit</source>
        <translation>止损触发</translation>
    </message>
    <message>
        <source>Target hit</source>
        <translation>目标达成</translation>
    </message>
    <message>
        <source>Info notice</source>
        <translation>信息通知</translation>
    </message>
    <message>
        <source>Feed reconnected</source>
        <translation>数据源已重连</translation>
    </message>
    <message>
        <source>Pre-market open (04:00)</source>
        <translation>盘前开盘 (04:00)</translation>
    </message>
    <message>
        <source>Cash open (09:30)</source>
        <translation>现货开盘 (09:30)</translation>
    </message>
    <message>
        <source>Lunch (12:00)</source>
        <translation>午间 (12:00)</translation>
    </message>
    <message>
        <source>Last hour (15:00)</source>
        <translation>最后一小时 (15:00)</translation>
    </message>
    <message>
        <source>Cash close (16:00)</source>
        <translation>现货收盘 (16:00)</translation>
    </message>
    <message>
        <source>Settlement / post close</source>
        <translation>结算 / 收盘后</translation>
    </message>
    <message>
        <source>Preset applied</source>
        <translation>预设已应用</translation>
    </message>
    <message>
        <source>Wall layout applied</source>
        <translation>墙布局已应用</translation>
    </message>
    <message>
        <source>Drill started</source>
        <translation>演练已开始</translation>
    </message>
    <message>
        <source>Drill complete</source>
        <translation>演练已完成</translation>
    </message>
    <message>
        <source>Voice listening</source>
        <translation>语音聆听中</translation>
    </message>
    <message>
        <source>Voice released</source>
        <translation>语音已释放</translation>
    </message>
    <message>
        <source>Boot · skeleton up</source>
        <translation>启动 · 骨架就绪</translation>
    </message>
    <message>
        <source>Boot · restore begins</source>
        <translation>启动 · 开始恢复</translation>
    </message>
    <message>
        <source>Boot · layout restored</source>
        <translation>启动 · 布局已恢复</translation>
    </message>
    <message>
        <source>Boot · systems nominal</source>
        <translation>启动 · 系统正常</translation>
    </message>
    <message>
        <source>Wall building (DOM)</source>
        <translation>挂单墙形成 (DOM)</translation>
    </message>
    <message>
        <source>Size leaving (DOM)</source>
        <translation>挂单撤离 (DOM)</translation>
    </message>
    <message>
        <source>Absorption (DOM)</source>
        <translation>吸收 (DOM)</translation>
    </message>
    <message>
        <source>Sweep / level taken</source>
        <translation>扫单 / 价位被突破</translation>
    </message>
    <message>
        <source>Large print (tape)</source>
        <translation>大单成交 (逐笔)</translation>
    </message>
    <message>
        <source>Stacked imbalance (DOM)</source>
        <translation>堆叠失衡 (DOM)</translation>
    </message>
    <message>
        <source>Level touched</source>
        <translation>触及价位</translation>
    </message>
    <message>
        <source>Regime flip</source>
        <translation>状态翻转</translation>
    </message>
    <message>
        <source>Trade milestone</source>
        <translation>交易里程碑</translation>
    </message>
    <message>
        <source>Comms squelch (pre-roll)</source>
        <translation>通讯静噪 (预滚)</translation>
    </message>
    <message>
        <source>UI chrome</source>
        <translation>界面音效</translation>
    </message>
    <message>
        <source>Feeds</source>
        <translation>数据源</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>时段</translation>
    </message>
    <message>
        <source>Workspace</source>
        <translation>工作区</translation>
    </message>
    <message>
        <source>Drill</source>
        <translation>演练</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>语音</translation>
    </message>
    <message>
        <source>Squawk speech</source>
        <translation>播报语音</translation>
    </message>
    <message>
        <source>Market tape (tick ticker)</source>
        <translation>行情音 (逐跳音效)</translation>
    </message>
    <message>
        <source>Order flow</source>
        <translation>订单流</translation>
    </message>
    <message>
        <source>Boot</source>
        <translation>启动</translation>
    </message>
    <message>
        <source>Ambient bed (background hum)</source>
        <translation>环境背景音 (背景嗡鸣)</translation>
    </message>
    <message>
        <source>sound folder</source>
        <translation>声音文件夹</translation>
    </message>
    <message>
        <source>ship palette</source>
        <translation>飞船调色板</translation>
    </message>
    <message>
        <source>hosted pack</source>
        <translation>托管音效包</translation>
    </message>
    <message>
        <source>built-in</source>
        <translation>内置</translation>
    </message>
    <message>
        <source>NET $DELTA</source>
        <translation>净 $DELTA</translation>
    </message>
    <message>
        <source>NET THETA / DAY</source>
        <translation>净 THETA / 日</translation>
    </message>
    <message>
        <source>UNDERLYINGS</source>
        <translation>标的</translation>
    </message>
    <message>
        <source>EXPOSURE BY UNDERLYING</source>
        <translation>按标的的敞口</translation>
    </message>
    <message>
        <source>delta and gamma in shares or contracts of the underlying - sorted by |$delta|</source>
        <translation>以标的股数或合约数表示的 delta 和 gamma - 按 |$delta| 排序</translation>
    </message>
    <message>
        <source>long/+</source>
        <translation>多头/+</translation>
    </message>
    <message>
        <source>Spread Chart: %1/%2</source>
        <translation>价差图表: %1/%2</translation>
    </message>
    <message>
        <source>NET $DELTA-SPY</source>
        <translation>净 $DELTA-SPY</translation>
    </message>
    <message>
        <source>PER 1% SPY</source>
        <translation>每 1% SPY</translation>
    </message>
    <message>
        <source>Neutralize</source>
        <translation>中性化</translation>
    </message>
    <message>
        <source>%1 %2 SPY @ $%3 to neutralize</source>
        <translation>%1 %2 SPY @ $%3 以中性化</translation>
    </message>
    <message>
        <source>BOOK LEDGER</source>
        <translation>账簿明细</translation>
    </message>
    <message>
        <source>beta-weighted book Δ in SPY-equivalents · * too little history: beta taken as 1</source>
        <translation>以 SPY 等值计的 beta 加权账簿 Δ · * 历史数据太少: beta 取 1</translation>
    </message>
    <message>
        <source>beta-weighted book Δ in SPY-equivalents</source>
        <translation>以 SPY 等值计的 beta 加权账簿 Δ</translation>
    </message>
    <message>
        <source>beta</source>
        <translation>beta</translation>
    </message>
    <message>
        <source>Aggressive long-beta</source>
        <translation>激进高 beta 多头</translation>
    </message>
    <message>
        <source>High beta</source>
        <translation>高 beta</translation>
    </message>
    <message>
        <source>Moderate beta</source>
        <translation>中等 beta</translation>
    </message>
    <message>
        <source>Low beta / idio</source>
        <translation>低 beta / 特异</translation>
    </message>
    <message>
        <source>Market hedge</source>
        <translation>市场对冲</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>R2</source>
        <translation>R2</translation>
    </message>
    <message>
        <source>Vol x</source>
        <translation>波动倍数</translation>
    </message>
    <message>
        <source>Hedge</source>
        <translation>对冲</translation>
    </message>
    <message>
        <source>HIGHLY CONCENTRATED · single name &gt; 30% or HHI &gt; 2500</source>
        <translation>高度集中 · 单一品种 &gt; 30% 或 HHI &gt; 2500</translation>
    </message>
    <message>
        <source>MODERATELY CONCENTRATED</source>
        <translation>中度集中</translation>
    </message>
    <message>
        <source>WELL DIVERSIFIED</source>
        <translation>充分分散</translation>
    </message>
    <message>
        <source>HHI</source>
        <translation>HHI</translation>
    </message>
    <message>
        <source>EFF N</source>
        <translation>有效 N</translation>
    </message>
    <message>
        <source>TOP-5</source>
        <translation>前 5</translation>
    </message>
    <message>
        <source>LARGEST WEIGHTS</source>
        <translation>最大权重</translation>
    </message>
    <message>
        <source>HHI = Σw² (&gt;2500 concentrated) · effective-N = 1/Σw² · top-5 weight · per-name &gt;20% = oversized · sorted by notional</source>
        <translation>HHI = Σw² (&gt;2500 为集中) · 有效 N = 1/Σw² · 前 5 权重 · 单一品种 &gt;20% = 超配 · 按名义金额排序</translation>
    </message>
    <message>
        <source>oversized</source>
        <translation>超配</translation>
    </message>
    <message>
        <source>balanced</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>sector</source>
        <translation>板块</translation>
    </message>
    <message>
        <source>now / break-even / zero in amber</source>
        <translation>当前 / 盈亏平衡 / 零 以琥珀色显示</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>Long Call</source>
        <translation>买入看涨</translation>
    </message>
    <message>
        <source>Short Call</source>
        <translation>卖出看涨</translation>
    </message>
    <message>
        <source>Long Put</source>
        <translation>买入看跌</translation>
    </message>
    <message>
        <source>Short Put</source>
        <translation>卖出看跌</translation>
    </message>
    <message>
        <source>Long Stock</source>
        <translation>买入股票</translation>
    </message>
    <message>
        <source>Bull Call Spread</source>
        <translation>牛市看涨价差</translation>
    </message>
    <message>
        <source>Iron Condor</source>
        <translation>铁鹰式</translation>
    </message>
    <message>
        <source>Butterfly</source>
        <translation>蝶式</translation>
    </message>
    <message>
        <source>Straddle</source>
        <translation>跨式</translation>
    </message>
    <message>
        <source>Strangle</source>
        <translation>宽跨式</translation>
    </message>
    <message>
        <source>Covered Call</source>
        <translation>备兑看涨</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Premium</source>
        <translation>权利金</translation>
    </message>
    <message>
        <source>%1 sh</source>
        <translation>%1 股</translation>
    </message>
    <message>
        <source>%1/%2 symbols unavailable</source>
        <translation>%1/%2 个品种不可用</translation>
    </message>
    <message>
        <source>PORTFOLIO RISK</source>
        <translation>组合风险</translation>
    </message>
    <message>
        <source>BASKET SIGMA (ANN)</source>
        <translation>篮子 Sigma (年化)</translation>
    </message>
    <message>
        <source>DIVERSIFICATION</source>
        <translation>分散度</translation>
    </message>
    <message>
        <source>AVG LEG SIGMA</source>
        <translation>平均腿 Sigma</translation>
    </message>
    <message>
        <source>INVERSE-VOL ALLOCATION</source>
        <translation>逆波动率配置</translation>
    </message>
    <message>
        <source>Sigma</source>
        <translation>Sigma</translation>
    </message>
    <message>
        <source>1/Sigma</source>
        <translation>1/Sigma</translation>
    </message>
    <message>
        <source>$ Alloc</source>
        <translation>$ 配置</translation>
    </message>
    <message>
        <source>inverse-vol weighting: w ~ 1/sigma - diversification &gt;= 1.5x = well-diversified - sorted by weight</source>
        <translation>逆波动率加权: w ~ 1/sigma - 分散度 &gt;= 1.5x = 充分分散 - 按权重排序</translation>
    </message>
    <message>
        <source>low vol</source>
        <translation>低波动</translation>
    </message>
    <message>
        <source>high vol</source>
        <translation>高波动</translation>
    </message>
    <message>
        <source>weight</source>
        <translation>权重</translation>
    </message>
    <message>
        <source>TOTAL DRAG</source>
        <translation>总拖累</translation>
    </message>
    <message>
        <source>SYMBOLS</source>
        <translation>品种</translation>
    </message>
    <message>
        <source>PER-SYMBOL SLIPPAGE</source>
        <translation>各品种滑点</translation>
    </message>
    <message>
        <source>Fills</source>
        <translation>成交</translation>
    </message>
    <message>
        <source>Worst</source>
        <translation>最差</translation>
    </message>
    <message>
        <source>+bps = worse than submitted - computed from paired fills</source>
        <translation>+bps = 比提交价更差 - 根据配对成交计算</translation>
    </message>
    <message>
        <source>worse</source>
        <translation>更差</translation>
    </message>
    <message>
        <source>better</source>
        <translation>更好</translation>
    </message>
    <message>
        <source>%1 SIG  %2</source>
        <translation>%1 信号  %2</translation>
    </message>
    <message>
        <source>MEAN-REVERSION SIGNALS</source>
        <translation>均值回归信号</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>Half-life</source>
        <translation>半衰期</translation>
    </message>
    <message>
        <source>|rho|</source>
        <translation>|rho|</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>WF EFFICIENCY</source>
        <translation>WF 效率</translation>
    </message>
    <message>
        <source>AVG IS SHARPE</source>
        <translation>平均 IS 夏普</translation>
    </message>
    <message>
        <source>AVG OOS SHARPE</source>
        <translation>平均 OOS 夏普</translation>
    </message>
    <message>
        <source>PER-WINDOW SHARPE</source>
        <translation>各窗口夏普</translation>
    </message>
    <message>
        <source>WINDOW LEDGER</source>
        <translation>窗口明细</translation>
    </message>
    <message>
        <source>walk-forward robustness · IS optimise → OOS validate</source>
        <translation>滚动前推稳健性 · IS 优化 → OOS 验证</translation>
    </message>
    <message>
        <source>DEGRADED</source>
        <translation>降级</translation>
    </message>
    <message>
        <source>FALLBACK</source>
        <translation>备用</translation>
    </message>
    <message>
        <source>STREAM</source>
        <translation>数据流</translation>
    </message>
    <message>
        <source>SNAPSHOT</source>
        <translation>快照</translation>
    </message>
    <message>
        <source>%1 NO DATA</source>
        <translation>%1 无数据</translation>
    </message>
    <message>
        <source>NO SYMBOLS</source>
        <translation>无品种</translation>
    </message>
    <message>
        <source>Avg Win</source>
        <translation>平均盈利</translation>
    </message>
    <message>
        <source>Avg Loss</source>
        <translation>平均亏损</translation>
    </message>
    <message>
        <source>Runup</source>
        <translation>最大浮盈</translation>
    </message>
    <message>
        <source>Drawdown</source>
        <translation>回撤</translation>
    </message>
    <message>
        <source>Account size:</source>
        <translation>账户规模:</translation>
    </message>
    <message>
        <source>Risk per trade:</source>
        <translation>每笔风险:</translation>
    </message>
    <message>
        <source>Entry price:</source>
        <translation>入场价:</translation>
    </message>
    <message>
        <source>Stop price:</source>
        <translation>止损价:</translation>
    </message>
    <message>
        <source>Tick size:</source>
        <translation>最小变动价位:</translation>
    </message>
    <message>
        <source>Tick value:</source>
        <translation>每跳价值:</translation>
    </message>
    <message>
        <source>Position size:</source>
        <translation>仓位规模:</translation>
    </message>
    <message>
        <source>$ Risk:</source>
        <translation>$ 风险:</translation>
    </message>
    <message>
        <source>Stop distance:</source>
        <translation>止损距离:</translation>
    </message>
    <message>
        <source>1R target:</source>
        <translation>1R 目标:</translation>
    </message>
    <message>
        <source>2R target:</source>
        <translation>2R 目标:</translation>
    </message>
    <message>
        <source>3R target:</source>
        <translation>3R 目标:</translation>
    </message>
    <message>
        <source>%1  ($%2 profit)</source>
        <translation>%1  ($%2 利润)</translation>
    </message>
    <message>
        <source>Buy only</source>
        <translation>仅买入</translation>
    </message>
    <message>
        <source>Sell only</source>
        <translation>仅卖出</translation>
    </message>
    <message>
        <source>No account data wired (positions / journal).</source>
        <translation>未接入账户数据 (持仓 / 日志)。</translation>
    </message>
    <message>
        <source>No stop-based R data yet</source>
        <translation>尚无基于止损的 R 数据</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>区间</translation>
    </message>
    <message>
        <source>IB-Hi</source>
        <translation>IB 高</translation>
    </message>
    <message>
        <source>IB-Lo</source>
        <translation>IB 低</translation>
    </message>
    <message>
        <source>Lo-&gt;Hi</source>
        <translation>低-&gt;高</translation>
    </message>
    <message>
        <source>futures day, 22:00 UTC roll</source>
        <translation>期货交易日，22:00 UTC 换日</translation>
    </message>
    <message>
        <source>UTC day</source>
        <translation>UTC 日</translation>
    </message>
    <message>
        <source>futures day, %1:00 UTC roll</source>
        <translation>期货交易日，%1:00 UTC 换日</translation>
    </message>
    <message>
        <source>sessions grouped by bar timestamps (%1) - HOD/LOD = session high/low - VWAP across session bars - IB = first 60 real minutes from session open</source>
        <translation>按K线时间戳分组的时段 (%1) - HOD/LOD = 时段高/低点 - VWAP 覆盖时段内所有K线 - IB = 时段开盘后前 60 个实际分钟</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>比率:</translation>
    </message>
    <message>
        <source>Mean (μ)</source>
        <translation>均值 (μ)</translation>
    </message>
    <message>
        <source>StdDev (σ)</source>
        <translation>标准差 (σ)</translation>
    </message>
    <message>
        <source>Z-Score</source>
        <translation>Z 分数</translation>
    </message>
    <message>
        <source>Vol %1  -  %2 bars</source>
        <translation>波动 %1  -  %2 根K线</translation>
    </message>
    <message>
        <source>Wall board</source>
        <translation>墙面看板</translation>
    </message>
    <message>
        <source>Big-type glanceable desk board</source>
        <translation>大字体一目了然的交易台看板</translation>
    </message>
    <message>
        <source>Wall board on %1</source>
        <translation>%1 上的墙面看板</translation>
    </message>
    <message>
        <source>GEX from 08:30 capture</source>
        <translation>来自 08:30 采集的 GEX</translation>
    </message>
    <message>
        <source>GEX from 08:30 capture · %1 old</source>
        <translation>来自 08:30 采集的 GEX · %1 前</translation>
    </message>
    <message>
        <source>Sign in for GEX</source>
        <translation>登录以使用 GEX</translation>
    </message>
    <message>
        <source>GEX offline</source>
        <translation>GEX 离线</translation>
    </message>
    <message>
        <source>sample window is degenerate</source>
        <translation>样本窗口退化</translation>
    </message>
    <message>
        <source>tape did not move over the window</source>
        <translation>窗口内行情未变动</translation>
    </message>
    <message>
        <source>book total γ not in this payload</source>
        <translation>此数据中没有账簿总 γ</translation>
    </message>
    <message>
        <source>the projection in this payload is malformed and was not drawn</source>
        <translation>此数据中的预测格式错误，未绘制</translation>
    </message>
    <message>
        <source>the feed did not state this model&apos;s IV / OI basis, so it is not drawn</source>
        <translation>数据源未说明此模型的 IV / OI 基准，因此不绘制</translation>
    </message>
    <message>
        <source>γ PROJECTION (MODEL) — no projection in this payload</source>
        <translation>γ 预测 (模型) — 此数据中无预测</translation>
    </message>
    <message>
        <source>γ PROJECTION (MODEL) — nothing here this panel can state honestly</source>
        <translation>γ 预测 (模型) — 此面板无法如实呈现任何内容</translation>
    </message>
    <message>
        <source>LEVEL HISTORY — today&apos;s session · raw cycles dotted · consensus majors · zero-γ median · vs price</source>
        <translation>价位历史 — 今日时段 · 原始周期为虚线 · 共识主要价位 · 零 γ 中位数 · 对比价格</translation>
    </message>
    <message>
        <source>0DTE γ BY STRIKE — nearest expiry only · relative units</source>
        <translation>按行权价的 0DTE γ — 仅最近到期 · 相对单位</translation>
    </message>
    <message>
        <source>Δ BY STRIKE — −Δ left · +Δ right · OI dark · VOLUME bright · Δ×OI×100 index-book units · γ-ranked strikes</source>
        <translation>按行权价的 Δ — −Δ 左 · +Δ 右 · 未平仓量 深色 · 成交量 亮色 · Δ×OI×100 指数账簿单位 · 按 γ 排序的行权价</translation>
    </message>
    <message>
        <source>Δ BY STRIKE — −Δ left · +Δ right · open interest · Δ×OI×100 index-book units · γ-ranked strikes</source>
        <translation>按行权价的 Δ — −Δ 左 · +Δ 右 · 未平仓量 · Δ×OI×100 指数账簿单位 · 按 γ 排序的行权价</translation>
    </message>
    <message>
        <source>VANNA BY STRIKE — −left · +right · ∂Δ/∂σ×OI×100 index-book units · how the hedge moves when VOL moves · γ-ranked strikes</source>
        <translation>按行权价的 VANNA — −左 · +右 · ∂Δ/∂σ×OI×100 指数账簿单位 · 波动率变化时对冲如何变化 · 按 γ 排序的行权价</translation>
    </message>
    <message>
        <source>CHARM BY STRIKE — −left · +right · −∂Δ/∂T×OI×100 index-book units · how the hedge moves as TIME passes · γ-ranked strikes</source>
        <translation>按行权价的 CHARM — −左 · +右 · −∂Δ/∂T×OI×100 指数账簿单位 · 随时间流逝对冲如何变化 · 按 γ 排序的行权价</translation>
    </message>
    <message>
        <source>OPEN INTEREST BY STRIKE — puts left · calls right · CONTRACTS, end-of-day · γ-ranked strikes</source>
        <translation>按行权价的未平仓量 — 看跌 左 · 看涨 右 · 合约数，日终 · 按 γ 排序的行权价</translation>
    </message>
    <message>
        <source>FULL CHAIN — −γ left · +γ right · OI dark · VOLUME bright · relative units</source>
        <translation>完整期权链 — −γ 左 · +γ 右 · 未平仓量 深色 · 成交量 亮色 · 相对单位</translation>
    </message>
    <message>
        <source>FULL CHAIN — −γ left · +γ right · open interest · relative units</source>
        <translation>完整期权链 — −γ 左 · +γ 右 · 未平仓量 · 相对单位</translation>
    </message>
    <message>
        <source>γ BY STRIKE — OI dark · VOLUME bright · priors dotted · relative units</source>
        <translation>按行权价的 γ — 未平仓量 深色 · 成交量 亮色 · 先前值为虚线 · 相对单位</translation>
    </message>
    <message>
        <source>γ BY STRIKE — open interest · volume leg pending · relative units</source>
        <translation>按行权价的 γ — 未平仓量 · 成交量腿待定 · 相对单位</translation>
    </message>
    <message>
        <source>IV held constant</source>
        <translation>IV 保持不变</translation>
    </message>
    <message>
        <source>IV basis: %1</source>
        <translation>IV 基准: %1</translation>
    </message>
    <message>
        <source>OI frozen</source>
        <translation>未平仓量已冻结</translation>
    </message>
    <message>
        <source>OI basis: %1</source>
        <translation>未平仓量基准: %1</translation>
    </message>
    <message>
        <source>major +γ OI</source>
        <translation>主要 +γ 未平仓量</translation>
    </message>
    <message>
        <source>major −γ OI</source>
        <translation>主要 −γ 未平仓量</translation>
    </message>
    <message>
        <source>zero γ</source>
        <translation>零 γ</translation>
    </message>
    <message>
        <source>γ level history</source>
        <translation>γ 价位历史</translation>
    </message>
    <message>
        <source>conditioned on</source>
        <translation>条件为</translation>
    </message>
    <message>
        <source>history</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>med %1%2 · up %3%</source>
        <translation>中位数 %1%2 · 上涨 %3%</translation>
    </message>
    <message>
        <source>· %1 visits</source>
        <translation>· %1 次到达</translation>
    </message>
    <message>
        <source>not enough history</source>
        <translation>历史不足</translation>
    </message>
    <message>
        <source>measured</source>
        <translation>实测</translation>
    </message>
    <message>
        <source>live book / our tape</source>
        <translation>实时账簿 / 我们的行情</translation>
    </message>
    <message>
        <source>net γ Σ</source>
        <translation>净 γ Σ</translation>
    </message>
    <message>
        <source>RV ann.</source>
        <translation>RV 年化</translation>
    </message>
    <message>
        <source>withheld</source>
        <translation>已隐去</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>no local tape samples yet</source>
        <translation>尚无本地行情样本</translation>
    </message>
    <message>
        <source>sample</source>
        <translation>样本</translation>
    </message>
    <message>
        <source>Call wall — the strike with the largest net call gamma. Dealers hedging here tend to dampen moves into it; often read as near-term resistance.</source>
        <translation>看涨墙 — 净看涨 gamma 最大的行权价。做市商在此对冲往往会抑制向其靠近的走势；常被视为近期阻力。</translation>
    </message>
    <message>
        <source>Put wall — the strike with the largest net put gamma. Dealer hedging concentrates here; often read as near-term support.</source>
        <translation>看跌墙 — 净看跌 gamma 最大的行权价。做市商对冲集中于此；常被视为近期支撑。</translation>
    </message>
    <message>
        <source>Gamma flip — the level where net dealer gamma crosses zero. Above it hedging tends to dampen moves; below it hedging tends to amplify them.</source>
        <translation>Gamma 翻转点 — 做市商净 gamma 穿越零的价位。在其上方对冲往往抑制波动；在其下方对冲往往放大波动。</translation>
    </message>
    <message>
        <source>Max pain — the expiry price where the most option value expires worthless, from open interest.</source>
        <translation>最大痛点 — 根据未平仓量，使最多期权价值到期作废的到期价格。</translation>
    </message>
    <message>
        <source>Vol trigger — the level where dealer hedging flips between vol-suppressing and vol-amplifying.</source>
        <translation>波动触发位 — 做市商对冲在抑制波动与放大波动之间切换的价位。</translation>
    </message>
    <message>
        <source>Expected-move high — the top of the options-implied range for this expiry (straddle-derived).</source>
        <translation>预期波动上沿 — 此到期日期权隐含区间的上端 (由跨式推算)。</translation>
    </message>
    <message>
        <source>Expected-move low — the bottom of the options-implied range for this expiry.</source>
        <translation>预期波动下沿 — 此到期日期权隐含区间的下端。</translation>
    </message>
    <message>
        <source>Vanna level — where dealer deltas are most sensitive to implied-vol changes; a vol move can force hedging flows around it.</source>
        <translation>Vanna 价位 — 做市商 delta 对隐含波动率变化最敏感之处；波动率变动可能迫使其附近出现对冲资金流。</translation>
    </message>
    <message>
        <source>Charm level — where dealer deltas are most sensitive to time decay; hedge flows concentrate here as expiry approaches.</source>
        <translation>Charm 价位 — 做市商 delta 对时间衰减最敏感之处；临近到期时对冲资金流集中于此。</translation>
    </message>
    <message>
        <source>Zero days to expiration — options expiring today; their gamma dominates intraday dealer hedging.</source>
        <translation>零日到期 — 今日到期的期权；其 gamma 主导日内做市商对冲。</translation>
    </message>
    <message>
        <source>Gamma exposure — the aggregate gamma dealers carry from options positioning, by strike.</source>
        <translation>Gamma 敞口 — 做市商因期权持仓而承担的总 gamma，按行权价。</translation>
    </message>
    <message>
        <source>Open interest — the number of option contracts outstanding at a strike.</source>
        <translation>未平仓量 — 某一行权价上未平仓的期权合约数量。</translation>
    </message>
    <message>
        <source>net est.</source>
        <translation>净估计</translation>
    </message>
    <message>
        <source>calls est.</source>
        <translation>看涨估计</translation>
    </message>
    <message>
        <source>puts est.</source>
        <translation>看跌估计</translation>
    </message>
    <message>
        <source>contracts</source>
        <translation>合约</translation>
    </message>
    <message>
        <source>call wall vol</source>
        <translation>看涨墙成交量</translation>
    </message>
    <message>
        <source>put wall vol</source>
        <translation>看跌墙成交量</translation>
    </message>
    <message>
        <source>stored cycle</source>
        <translation>已存储周期</translation>
    </message>
    <message>
        <source>no stored cycle here</source>
        <translation>此处无已存储周期</translation>
    </message>
    <message>
        <source>price</source>
        <translation>价格</translation>
    </message>
    <message>
        <source>no session axis yet</source>
        <translation>尚无时段轴</translation>
    </message>
    <message>
        <source>at cursor</source>
        <translation>光标处</translation>
    </message>
    <message>
        <source>Call Wall</source>
        <translation>看涨墙</translation>
    </message>
    <message>
        <source>Put Wall</source>
        <translation>看跌墙</translation>
    </message>
    <message>
        <source>Gamma Flip</source>
        <translation>Gamma 翻转点</translation>
    </message>
    <message>
        <source>Max Pain</source>
        <translation>最大痛点</translation>
    </message>
    <message>
        <source>Vol Trigger</source>
        <translation>波动触发位</translation>
    </message>
    <message>
        <source>Exp Move +</source>
        <translation>预期波动 +</translation>
    </message>
    <message>
        <source>Exp Move -</source>
        <translation>预期波动 -</translation>
    </message>
    <message>
        <source>Vanna</source>
        <translation>Vanna</translation>
    </message>
    <message>
        <source>Charm</source>
        <translation>Charm</translation>
    </message>
    <message>
        <source>TOP γ</source>
        <translation>前 γ</translation>
    </message>
    <message>
        <source>FULL</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>POS</source>
        <translation>持仓</translation>
    </message>
    <message>
        <source>PROJ</source>
        <translation>预测</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>CALL %1</source>
        <translation>看涨 %1</translation>
    </message>
    <message>
        <source>PUT %1</source>
        <translation>看跌 %1</translation>
    </message>
    <message>
        <source>MP %1</source>
        <translation>MP %1</translation>
    </message>
    <message>
        <source>VT %1</source>
        <translation>VT %1</translation>
    </message>
    <message>
        <source>EM+ %1</source>
        <translation>EM+ %1</translation>
    </message>
    <message>
        <source>EM− %1</source>
        <translation>EM− %1</translation>
    </message>
    <message>
        <source>VAN %1</source>
        <translation>VAN %1</translation>
    </message>
    <message>
        <source>CHM %1</source>
        <translation>CHM %1</translation>
    </message>
    <message>
        <source>NO STORED LADDER</source>
        <translation>无已存储阶梯</translation>
    </message>
    <message>
        <source>Fetching stored ladder…</source>
        <translation>正在获取已存储阶梯…</translation>
    </message>
    <message>
        <source>History unavailable — %1</source>
        <translation>历史数据不可用 — %1</translation>
    </message>
    <message>
        <source>no stored gamma level yet</source>
        <translation>尚无已存储的 gamma 价位</translation>
    </message>
    <message>
        <source>NO PROJECTION</source>
        <translation>无预测</translation>
    </message>
    <message>
        <source>%1 DTE</source>
        <translation>%1 DTE</translation>
    </message>
    <message>
        <source>Put</source>
        <translation>看跌</translation>
    </message>
    <message>
        <source>LEG NOT SENT</source>
        <translation>腿未发送</translation>
    </message>
    <message>
        <source>%1 carries a take-profit/stop-loss leg that option combos cannot place. Nothing was sent.</source>
        <translation>%1 带有期权组合无法下达的止盈/止损腿。未发送任何内容。</translation>
    </message>
    <message>
        <source>No paper or broker route yet — nothing was sent.</source>
        <translation>尚无模拟盘或券商路由 — 未发送任何内容。</translation>
    </message>
    <message>
        <source>Center K:</source>
        <translation>中心 K:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>宽度:</translation>
    </message>
    <message>
        <source>Contracts:</source>
        <translation>合约数:</translation>
    </message>
    <message>
        <source>DTE:</source>
        <translation>到期天数:</translation>
    </message>
    <message>
        <source>IV % (THEO):</source>
        <translation>IV % (理论):</translation>
    </message>
    <message>
        <source>Bear Put Spread</source>
        <translation>熊市看跌价差</translation>
    </message>
    <message>
        <source>Long Straddle</source>
        <translation>买入跨式</translation>
    </message>
    <message>
        <source>Long Strangle</source>
        <translation>买入宽跨式</translation>
    </message>
    <message>
        <source>Max Profit</source>
        <translation>最大盈利</translation>
    </message>
    <message>
        <source>Max Loss</source>
        <translation>最大亏损</translation>
    </message>
    <message>
        <source>Breakeven</source>
        <translation>盈亏平衡点</translation>
    </message>
    <message>
        <source>Net Debit</source>
        <translation>净支出</translation>
    </message>
    <message>
        <source>Premium (MID)</source>
        <translation>权利金 (中间价)</translation>
    </message>
    <message>
        <source>Premium (THEO)</source>
        <translation>权利金 (理论)</translation>
    </message>
    <message>
        <source>STRETCHED</source>
        <translation>偏离过度</translation>
    </message>
    <message>
        <source>COMPRESSED</source>
        <translation>压缩</translation>
    </message>
    <message>
        <source>MID-BAND</source>
        <translation>中轨</translation>
    </message>
    <message>
        <source>%1 · %2 · %3% σ · P%4 · %5 lookbacks</source>
        <translation>%1 · %2 · %3% σ · P%4 · %5 个回看期</translation>
    </message>
    <message>
        <source>Chain snapshot warming up — the first grid lands within a minute</source>
        <translation>期权链快照预热中 — 第一个网格将在一分钟内出现</translation>
    </message>
    <message>
        <source>IV %, quote-derived from the chain snapshot · rows = strikes, columns = days to expiry · heat spans this grid&apos;s own range</source>
        <translation>IV %，根据期权链快照报价推算 · 行 = 行权价，列 = 到期天数 · 热度按此网格自身范围着色</translation>
    </message>
    <message>
        <source>low IV</source>
        <translation>低 IV</translation>
    </message>
    <message>
        <source>high IV</source>
        <translation>高 IV</translation>
    </message>
    <message>
        <source>FLAGGED</source>
        <translation>已标记</translation>
    </message>
    <message>
        <source>ANOMALIES</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>SCANNED</source>
        <translation>已扫描</translation>
    </message>
    <message>
        <source>NOT ENOUGH BARS (%1/need %2) for %3…</source>
        <translation>K线不足 (%1/需要 %2)，%3…</translation>
    </message>
    <message>
        <source>OUTLIER SCORE · PEAK |z| PER BAR</source>
        <translation>离群分数 · 每根K线峰值 |z|</translation>
    </message>
    <message>
        <source>FLAGGED ANOMALIES</source>
        <translation>已标记异常</translation>
    </message>
    <message>
        <source>CLOSE + ANOMALY MARKERS</source>
        <translation>收盘价 + 异常标记</translation>
    </message>
    <message>
        <source>rolling z-score outliers · computed</source>
        <translation>滚动 z 分数离群值 · 计算所得</translation>
    </message>
    <message>
        <source>p &lt; 1%  (highly significant)</source>
        <translation>p &lt; 1%  (高度显著)</translation>
    </message>
    <message>
        <source>COINTEGRATED</source>
        <translation>协整</translation>
    </message>
    <message>
        <source>p &lt; 10%  (weak)</source>
        <translation>p &lt; 10%  (弱)</translation>
    </message>
    <message>
        <source>WEAKLY COINTEGRATED</source>
        <translation>弱协整</translation>
    </message>
    <message>
        <source>NOT COINTEGRATED</source>
        <translation>非协整</translation>
    </message>
    <message>
        <source>ONLY %1% OF BARS SHARED</source>
        <translation>仅 %1% 的K线重合</translation>
    </message>
    <message>
        <source>HEDGE β</source>
        <translation>对冲 β</translation>
    </message>
    <message>
        <source>ADF t-STAT</source>
        <translation>ADF t 统计量</translation>
    </message>
    <message>
        <source>SPREAD Z</source>
        <translation>价差 Z</translation>
    </message>
    <message>
        <source>α (INTERCEPT)</source>
        <translation>α (截距)</translation>
    </message>
    <message>
        <source>SIGNIFICANCE</source>
        <translation>显著性</translation>
    </message>
    <message>
        <source>STABLE</source>
        <translation>稳定</translation>
    </message>
    <message>
        <source>UP-SHIFT</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>DOWN-SHIFT</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>DRIFT</source>
        <translation>漂移</translation>
    </message>
    <message>
        <source>no CP</source>
        <translation>无变点</translation>
    </message>
    <message>
        <source>CP %1 (%2 ago)</source>
        <translation>变点 %1 (%2 前)</translation>
    </message>
    <message>
        <source>%1 · %2 · %3% of h · σ̂ %4 · %5</source>
        <translation>%1 · %2 · h 的 %3% · σ̂ %4 · %5</translation>
    </message>
    <message>
        <source>CUSUM(k=%1, h=%2, win=%3) · %4 bars · %5 change points</source>
        <translation>CUSUM(k=%1, h=%2, win=%3) · %4 根K线 · %5 个变点</translation>
    </message>
    <message>
        <source>h·σ̂ %1</source>
        <translation>h·σ̂ %1</translation>
    </message>
    <message>
        <source>h·σ̂</source>
        <translation>h·σ̂</translation>
    </message>
    <message>
        <source>N (BARS)</source>
        <translation>N (K线)</translation>
    </message>
    <message>
        <source>STRONG CYCLE</source>
        <translation>强周期</translation>
    </message>
    <message>
        <source>NEAR-FLAT</source>
        <translation>近乎平坦</translation>
    </message>
    <message>
        <source>LAG p</source>
        <translation>滞后 p</translation>
    </message>
    <message>
        <source>BIDIRECTIONAL</source>
        <translation>双向</translation>
    </message>
    <message>
        <source>%1 · p %2 · n %3</source>
        <translation>%1 · p %2 · n %3</translation>
    </message>
    <message>
        <source>BEST LAG</source>
        <translation>最佳滞后</translation>
    </message>
    <message>
        <source>%1→%2  df</source>
        <translation>%1→%2  df</translation>
    </message>
    <message>
        <source>%1 · %2 · steady %3% · persist %4 · %5 ret</source>
        <translation>%1 · %2 · 稳态 %3% · 持续 %4 · %5 收益</translation>
    </message>
    <message>
        <source>STRESSED</source>
        <translation>压力</translation>
    </message>
    <message>
        <source>μ %1  σ %2  ·  steady %3%  ·  stay %4</source>
        <translation>μ %1  σ %2  ·  稳态 %3%  ·  停留 %4</translation>
    </message>
    <message>
        <source>2-state Gaussian HMM · EM %1 iters + Viterbi · %2 bars · %3 returns</source>
        <translation>双状态高斯 HMM · EM %1 次迭代 + Viterbi · %2 根K线 · %3 个收益</translation>
    </message>
    <message>
        <source>Lookback</source>
        <translation>回看期</translation>
    </message>
    <message>
        <source>No engine.</source>
        <translation>无引擎。</translation>
    </message>
    <message>
        <source>Bar fetch failed.</source>
        <translation>K线获取失败。</translation>
    </message>
    <message>
        <source>%1: not enough bars (got %2, need 60+)...</source>
        <translation>%1: K线不足 (已有 %2，需要 60+)...</translation>
    </message>
    <message>
        <source>%1: too few lag windows...</source>
        <translation>%1: 滞后窗口太少...</translation>
    </message>
    <message>
        <source>MEAN-REVERT</source>
        <translation>均值回归</translation>
    </message>
    <message>
        <source>RANDOM WALK</source>
        <translation>随机游走</translation>
    </message>
    <message>
        <source>ESTIMATION</source>
        <translation>估计</translation>
    </message>
    <message>
        <source>Bars used</source>
        <translation>使用的K线</translation>
    </message>
    <message>
        <source>Returns sampled</source>
        <translation>采样收益数</translation>
    </message>
    <message>
        <source>Lag windows</source>
        <translation>滞后窗口</translation>
    </message>
    <message>
        <source>Lag size range</source>
        <translation>滞后长度范围</translation>
    </message>
    <message>
        <source>LOG-LOG REGRESSION</source>
        <translation>双对数回归</translation>
    </message>
    <message>
        <source>Hurst persistence - R/S + detrended-fluctuation, computed</source>
        <translation>Hurst 持续性 - R/S + 去趋势波动分析，计算所得</translation>
    </message>
    <message>
        <source>revert</source>
        <translation>回归</translation>
    </message>
    <message>
        <source>random</source>
        <translation>随机</translation>
    </message>
    <message>
        <source>A (DEP)</source>
        <translation>A (因变量)</translation>
    </message>
    <message>
        <source>B (REG)</source>
        <translation>B (回归量)</translation>
    </message>
    <message>
        <source>R (OBS)</source>
        <translation>R (观测)</translation>
    </message>
    <message>
        <source>Q (PROC)</source>
        <translation>Q (过程)</translation>
    </message>
    <message>
        <source>β DRIFT · re-hedge often</source>
        <translation>β 漂移 · 需频繁再对冲</translation>
    </message>
    <message>
        <source>STABLE β · static OLS sufficient</source>
        <translation>β 稳定 · 静态 OLS 即可</translation>
    </message>
    <message>
        <source>MILD DRIFT</source>
        <translation>轻微漂移</translation>
    </message>
    <message>
        <source>%1 · %2 bars</source>
        <translation>%1 · %2 根K线</translation>
    </message>
    <message>
        <source>t-STAT</source>
        <translation>t 统计量</translation>
    </message>
    <message>
        <source>α̂  INTERCEPT</source>
        <translation>α̂  截距</translation>
    </message>
    <message>
        <source>σ(β̂)  STD</source>
        <translation>σ(β̂)  标准误</translation>
    </message>
    <message>
        <source>TIME-VARYING β  (±2σ)</source>
        <translation>时变 β  (±2σ)</translation>
    </message>
    <message>
        <source>FILTERED SPREAD  (mean ±1σ)</source>
        <translation>滤波价差  (均值 ±1σ)</translation>
    </message>
    <message>
        <source>MU%</source>
        <translation>MU%</translation>
    </message>
    <message>
        <source>SIGMA%</source>
        <translation>SIGMA%</translation>
    </message>
    <message>
        <source>PATHS</source>
        <translation>路径数</translation>
    </message>
    <message>
        <source>BARRIER</source>
        <translation>障碍</translation>
    </message>
    <message>
        <source>DRIFT UP</source>
        <translation>向上漂移</translation>
    </message>
    <message>
        <source>DRIFT DOWN</source>
        <translation>向下漂移</translation>
    </message>
    <message>
        <source>%1 · %2 PATHS</source>
        <translation>%1 · %2 条路径</translation>
    </message>
    <message>
        <source>SHORT spread (z &gt;= +2s)</source>
        <translation>做空价差 (z &gt;= +2s)</translation>
    </message>
    <message>
        <source>LONG spread (z &lt;= -2s)</source>
        <translation>做多价差 (z &lt;= -2s)</translation>
    </message>
    <message>
        <source>FLAT (z within +/-0.5s)</source>
        <translation>平仓 (z 在 +/-0.5s 内)</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>持有</translation>
    </message>
    <message>
        <source>HEDGE BETA</source>
        <translation>对冲 BETA</translation>
    </message>
    <message>
        <source>ROLLING Z-SCORE  (window %1)</source>
        <translation>滚动 Z 分数  (窗口 %1)</translation>
    </message>
    <message>
        <source>NORMALISED LEGS  (base 100)</source>
        <translation>归一化腿  (基准 100)</translation>
    </message>
    <message>
        <source>WEAK TREND</source>
        <translation>弱趋势</translation>
    </message>
    <message>
        <source>VOLATILE RANGE</source>
        <translation>高波动震荡</translation>
    </message>
    <message>
        <source>conf %1%</source>
        <translation>置信度 %1%</translation>
    </message>
    <message>
        <source>K·σ</source>
        <translation>K·σ</translation>
    </message>
    <message>
        <source>%1 · %2 · %3 bps/bar · R² %4 · %5σ · %6 bars</source>
        <translation>%1 · %2 · %3 bps/K线 · R² %4 · %5σ · %6 根K线</translation>
    </message>
    <message>
        <source>WIN%</source>
        <translation>胜率%</translation>
    </message>
    <message>
        <source>WIN-R</source>
        <translation>盈利 R</translation>
    </message>
    <message>
        <source>LOSS-R</source>
        <translation>亏损 R</translation>
    </message>
    <message>
        <source>RISK%</source>
        <translation>风险%</translation>
    </message>
    <message>
        <source>TGT-R</source>
        <translation>目标 R</translation>
    </message>
    <message>
        <source>NEGATIVE EDGE · RUIN CERTAIN</source>
        <translation>负优势 · 必然破产</translation>
    </message>
    <message>
        <source>HIGH RISK</source>
        <translation>高风险</translation>
    </message>
    <message>
        <source>SURVIVABLE</source>
        <translation>可存活</translation>
    </message>
    <message>
        <source>%1R / %2R</source>
        <translation>%1R / %2R</translation>
    </message>
    <message>
        <source>SYM%1</source>
        <translation>品种%1</translation>
    </message>
    <message>
        <source>BARS</source>
        <translation>K线数</translation>
    </message>
    <message>
        <source>LEAD %1 %2  ·  %3 sym · %4 bars</source>
        <translation>领先 %1 %2  ·  %3 个品种 · %4 根K线</translation>
    </message>
    <message>
        <source>CALM p25 %1%</source>
        <translation>平静 p25 %1%</translation>
    </message>
    <message>
        <source>STRESSED p75 %1%</source>
        <translation>压力 p75 %1%</translation>
    </message>
    <message>
        <source>CRISIS p95 %1%</source>
        <translation>危机 p95 %1%</translation>
    </message>
    <message>
        <source>Tech</source>
        <translation>科技</translation>
    </message>
    <message>
        <source>Financials</source>
        <translation>金融</translation>
    </message>
    <message>
        <source>Healthcare</source>
        <translation>医疗保健</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>指数</translation>
    </message>
    <message>
        <source>Commodity</source>
        <translation>大宗商品</translation>
    </message>
    <message>
        <source>ROBUST</source>
        <translation>稳健</translation>
    </message>
    <message>
        <source>MARGINAL</source>
        <translation>勉强</translation>
    </message>
    <message>
        <source>OVERFIT</source>
        <translation>过拟合</translation>
    </message>
    <message>
        <source>Futures</source>
        <translation>期货</translation>
    </message>
    <message>
        <source>Crypto</source>
        <translation>加密货币</translation>
    </message>
    <message>
        <source>Stocks</source>
        <translation>股票</translation>
    </message>
    <message>
        <source>ETF &amp; cash</source>
        <translation>ETF &amp; 现金</translation>
    </message>
    <message>
        <source>Gap Up</source>
        <translation>高开</translation>
    </message>
    <message>
        <source>Gap Dn</source>
        <translation>低开</translation>
    </message>
    <message>
        <source>Unusual Vol</source>
        <translation>异常成交量</translation>
    </message>
    <message>
        <source>Mover</source>
        <translation>异动</translation>
    </message>
    <message>
        <source>Med</source>
        <translation>中位数</translation>
    </message>
    <message>
        <source>MACRO SNAPSHOT</source>
        <translation>宏观快照</translation>
    </message>
    <message>
        <source>TOP GAPPERS</source>
        <translation>跳空榜</translation>
    </message>
    <message>
        <source>No movers</source>
        <translation>无异动品种</translation>
    </message>
    <message>
        <source>TODAY&apos;S EARNINGS</source>
        <translation>今日财报</translation>
    </message>
    <message>
        <source>None today</source>
        <translation>今日无</translation>
    </message>
    <message>
        <source>ECON EVENTS</source>
        <translation>经济事件</translation>
    </message>
    <message>
        <source>None scheduled</source>
        <translation>无安排</translation>
    </message>
    <message>
        <source>morning brief - macro / gappers / earnings / econ - computed</source>
        <translation>晨报 - 宏观 / 跳空股 / 财报 / 经济 - 计算所得</translation>
    </message>
    <message>
        <source>AMC/med</source>
        <translation>AMC/中位数</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>加载中…</translation>
    </message>
    <message>
        <source>SESSION UNKNOWN</source>
        <translation>时段未知</translation>
    </message>
    <message>
        <source>PRIOR CLOSE</source>
        <translation>前收盘</translation>
    </message>
    <message>
        <source>PRIOR CLOSE · %1</source>
        <translation>前收盘 · %1</translation>
    </message>
    <message>
        <source>FORMING · QUOTE AGE UNKNOWN</source>
        <translation>形成中 · 报价时效未知</translation>
    </message>
    <message>
        <source>QUOTES STALE · %1</source>
        <translation>报价过期 · %1</translation>
    </message>
    <message>
        <source>SESSION FORMING</source>
        <translation>时段形成中</translation>
    </message>
    <message>
        <source>LAST SESSION&apos;S CLOSE</source>
        <translation>上一时段收盘</translation>
    </message>
    <message>
        <source>NEUTRAL</source>
        <translation>中性</translation>
    </message>
    <message>
        <source>Headline</source>
        <translation>头条</translation>
    </message>
    <message>
        <source>News</source>
        <translation>新闻</translation>
    </message>
    <message>
        <source>RSI(14)</source>
        <translation>RSI(14)</translation>
    </message>
    <message>
        <source>%change_5</source>
        <translation>%change_5</translation>
    </message>
    <message>
        <source>dist_MA20 %</source>
        <translation>dist_MA20 %</translation>
    </message>
    <message>
        <source>dist_MA50 %</source>
        <translation>dist_MA50 %</translation>
    </message>
    <message>
        <source>ATR %</source>
        <translation>ATR %</translation>
    </message>
    <message>
        <source>RSI</source>
        <translation>RSI</translation>
    </message>
    <message>
        <source>vol z</source>
        <translation>成交量 z</translation>
    </message>
    <message>
        <source>MA20%</source>
        <translation>MA20%</translation>
    </message>
    <message>
        <source>MA50%</source>
        <translation>MA50%</translation>
    </message>
    <message>
        <source>ATR%</source>
        <translation>ATR%</translation>
    </message>
    <message>
        <source>double-click row to route symbol</source>
        <translation>双击行以发送品种</translation>
    </message>
    <message>
        <source>FIRED</source>
        <translation>已触发</translation>
    </message>
    <message>
        <source>last</source>
        <translation>最近</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>已禁用</translation>
    </message>
    <message>
        <source>confirming %1/%2</source>
        <translation>确认中 %1/%2</translation>
    </message>
    <message>
        <source>armed</source>
        <translation>已启用</translation>
    </message>
    <message>
        <source>snoozed %1m</source>
        <translation>已暂停提醒 %1m</translation>
    </message>
    <message>
        <source>re-arms in %1s</source>
        <translation>%1s 后重新启用</translation>
    </message>
    <message>
        <source>%1 · no data</source>
        <translation>%1 · 无数据</translation>
    </message>
    <message>
        <source>%1 · stale</source>
        <translation>%1 · 过期</translation>
    </message>
    <message>
        <source>%1 · unavailable</source>
        <translation>%1 · 不可用</translation>
    </message>
    <message>
        <source>%1 · no bars</source>
        <translation>%1 · 无K线</translation>
    </message>
    <message>
        <source>No dealer-book payload has arrived for %1, so this alert is NOT being evaluated. Nothing is inferred from an absent book.</source>
        <translation>%1 的做市商账簿数据尚未到达，因此此预警未被评估。不会根据缺失的账簿进行任何推断。</translation>
    </message>
    <message>
        <source>Evaluated against the %1 dealer book.</source>
        <translation>根据 %1 做市商账簿评估。</translation>
    </message>
    <message>
        <source>Evaluated against the %1 dealer book, %2s old. A change must hold across %3 consecutive updates before it fires.</source>
        <translation>根据 %1 做市商账簿评估，数据已有 %2s。变化必须在连续 %3 次更新中保持才会触发。</translation>
    </message>
    <message>
        <source>The %1 gamma payload carries no usable as-of stamp, so this alert is HOLDING rather than firing off a book of unknown age.</source>
        <translation>%1 gamma 数据没有可用的时间戳，因此此预警处于保持状态，不会基于时效未知的账簿触发。</translation>
    </message>
    <message>
        <source>The %1 gamma payload is %2 minutes old — past the %3-minute window — so this alert is HOLDING rather than firing off walls that are no longer being published.</source>
        <translation>%1 gamma 数据已有 %2 分钟 — 超过 %3 分钟的时间窗 — 因此此预警处于保持状态，不会基于已不再发布的墙位触发。</translation>
    </message>
    <message>
        <source>Compared against the last trade price — on every live print, and once a second from the last known price when no print has arrived. No bar timeframe applies to a price threshold.</source>
        <translation>与最新成交价比较 — 每笔实时成交时比较，无成交时每秒根据最后已知价格比较一次。价格阈值不适用K线周期。</translation>
    </message>
    <message>
        <source>Indicator conditions would be computed on %1 bars. Nothing is fetched for it while the alert is not armed.</source>
        <translation>指标条件将基于 %1 K线计算。预警未启用时不会为其获取任何数据。</translation>
    </message>
    <message>
        <source>Indicator conditions are computed on %1 bars for %2 (%3 loaded).</source>
        <translation>指标条件基于 %2 的 %1 K线计算 (已加载 %3)。</translation>
    </message>
    <message>
        <source>No %1 bars loaded for %2 yet — this alert is NOT being evaluated, and it will never fall back to a different timeframe.</source>
        <translation>%2 的 %1 K线尚未加载 — 此预警未被评估，且绝不会回退到其他周期。</translation>
    </message>
    <message>
        <source>No intraday series exists for %1 — its bare ticker resolves to a different instrument on the per-symbol chart route. This alert is NOT being evaluated. Switch it to %2 to run it.</source>
        <translation>%1 没有日内序列 — 其裸代码在按品种图表路由中解析为其他合约。此预警未被评估。请切换为 %2 以运行。</translation>
    </message>
    <message>
        <source>Last fire: %1%2%3 at %4  ·  %5 logged</source>
        <translation>最近触发: %1%2%3 于 %4  ·  已记录 %5 条</translation>
    </message>
    <message>
        <source>No alert has fired yet.</source>
        <translation>尚无预警触发。</translation>
    </message>
    <message>
        <source>Clear all alerts?</source>
        <translation>清除所有预警?</translation>
    </message>
    <message>
        <source>Delete every alert (%1 total)? This cannot be undone.</source>
        <translation>删除所有预警 (共 %1 个)? 此操作无法撤销。</translation>
    </message>
    <message>
        <source>Pivot len</source>
        <translation>枢轴长度</translation>
    </message>
    <message>
        <source>Prox %</source>
        <translation>接近度 %</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>ALL LAYERS ON</source>
        <translation>开启全部图层</translation>
    </message>
    <message>
        <source>Account ID</source>
        <translation>账户 ID</translation>
    </message>
    <message>
        <source>Account Type</source>
        <translation>账户类型</translation>
    </message>
    <message>
        <source>Cash Balance</source>
        <translation>现金余额</translation>
    </message>
    <message>
        <source>Buying Power</source>
        <translation>购买力</translation>
    </message>
    <message>
        <source>Equity</source>
        <translation>权益</translation>
    </message>
    <message>
        <source>Open Positions</source>
        <translation>持仓</translation>
    </message>
    <message>
        <source>Open Orders</source>
        <translation>未成交订单</translation>
    </message>
    <message>
        <source>NEXT CHANGE</source>
        <translation>下次变化</translation>
    </message>
    <message>
        <source>NOW (%1)</source>
        <translation>当前 (%1)</translation>
    </message>
    <message>
        <source>Symbol:</source>
        <translation>品种:</translation>
    </message>
    <message>
        <source>Market</source>
        <translation>市价</translation>
    </message>
    <message>
        <source>Stop Limit</source>
        <translation>止损限价</translation>
    </message>
    <message>
        <source>Order Type:</source>
        <translation>订单类型:</translation>
    </message>
    <message>
        <source>Quantity:</source>
        <translation>数量:</translation>
    </message>
    <message>
        <source>Limit Price:</source>
        <translation>限价:</translation>
    </message>
    <message>
        <source>Stop Price:</source>
        <translation>止损价:</translation>
    </message>
    <message>
        <source>Take Profit:</source>
        <translation>止盈:</translation>
    </message>
    <message>
        <source>Stop Loss:</source>
        <translation>止损:</translation>
    </message>
    <message>
        <source>GTC</source>
        <translation>GTC</translation>
    </message>
    <message>
        <source>IOC</source>
        <translation>IOC</translation>
    </message>
    <message>
        <source>FOK</source>
        <translation>FOK</translation>
    </message>
    <message>
        <source>Time in Force:</source>
        <translation>有效期:</translation>
    </message>
    <message>
        <source>A live account is attached — Order Entry does not route live entries.</source>
        <translation>已连接实盘账户 — 下单面板不会路由实盘委托。</translation>
    </message>
    <message>
        <source>Price is far from the market</source>
        <translation>价格偏离市场过远</translation>
    </message>
    <message>
        <source>Size is far from your normal clip</source>
        <translation>数量偏离你的常规手数过多</translation>
    </message>
    <message>
        <source>ALL MY CLOSED FILLS</source>
        <translation>我所有已平仓成交</translation>
    </message>
    <message>
        <source>Working Orders</source>
        <translation>挂单</translation>
    </message>
    <message>
        <source>NO WORKING ORDERS</source>
        <translation>无挂单</translation>
    </message>
    <message>
        <source>Close 25%</source>
        <translation>平仓 25%</translation>
    </message>
    <message>
        <source>Close 25% of the selected position</source>
        <translation>平掉所选持仓的 25%</translation>
    </message>
    <message>
        <source>Close 50%</source>
        <translation>平仓 50%</translation>
    </message>
    <message>
        <source>Close 50% of the selected position</source>
        <translation>平掉所选持仓的 50%</translation>
    </message>
    <message>
        <source>Close 100%</source>
        <translation>平仓 100%</translation>
    </message>
    <message>
        <source>Close the selected position entirely</source>
        <translation>全部平掉所选持仓</translation>
    </message>
    <message>
        <source>Flatten and re-open with opposite side</source>
        <translation>平仓并反向开仓</translation>
    </message>
    <message>
        <source>NO OPEN POSITIONS</source>
        <translation>无持仓</translation>
    </message>
    <message>
        <source>AWAITING TAPE DATA</source>
        <translation>等待行情数据</translation>
    </message>
    <message>
        <source>Name cannot be empty.</source>
        <translation>名称不能为空。</translation>
    </message>
    <message>
        <source>A template name cannot contain &quot;/&quot; or &quot;\&quot;.</source>
        <translation>模板名称不能包含 &quot;/&quot; 或 &quot;\&quot;。</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Delete template &quot;%1&quot;?</source>
        <translation>删除模板 &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>Default qty</source>
        <translation>默认数量</translation>
    </message>
    <message>
        <source>Entry offset (% off mid)</source>
        <translation>入场偏移 (相对中间价 %)</translation>
    </message>
    <message>
        <source>Bracket</source>
        <translation>括号单</translation>
    </message>
    <message>
        <source>Account size</source>
        <translation>账户规模</translation>
    </message>
    <message>
        <source>Entry</source>
        <translation>入场</translation>
    </message>
    <message>
        <source>Win rate</source>
        <translation>胜率</translation>
    </message>
    <message>
        <source>Avg win (R)</source>
        <translation>平均盈利 (R)</translation>
    </message>
    <message>
        <source>Avg loss (R)</source>
        <translation>平均亏损 (R)</translation>
    </message>
    <message>
        <source>Target daily vol $</source>
        <translation>目标日波动 $</translation>
    </message>
    <message>
        <source>Stop equals entry — undefined risk.</source>
        <translation>止损等于入场价 — 风险未定义。</translation>
    </message>
    <message>
        <source>Negative edge — Kelly says skip this trade.</source>
        <translation>负优势 — 凯利公式建议放弃此交易。</translation>
    </message>
    <message>
        <source>Notional &gt; 4× account — exceeds Reg-T margin headroom.</source>
        <translation>名义金额 &gt; 账户 4 倍 — 超出 Reg-T 保证金余量。</translation>
    </message>
    <message>
        <source>Inputs resolve to 0 shares.</source>
        <translation>输入结果为 0 股。</translation>
    </message>
    <message>
        <source>The count is held at 2147483647 — check the inputs.</source>
        <translation>数量被限制在 2147483647 — 请检查输入。</translation>
    </message>
    <message>
        <source>Fixed-Risk</source>
        <translation>固定风险</translation>
    </message>
    <message>
        <source>Kelly</source>
        <translation>凯利</translation>
    </message>
    <message>
        <source>Vol-Targeted</source>
        <translation>波动率目标</translation>
    </message>
    <message>
        <source>Shares: —</source>
        <translation>股数: —</translation>
    </message>
    <message>
        <source>$ risk: —</source>
        <translation>$ 风险: —</translation>
    </message>
    <message>
        <source>Risk: —</source>
        <translation>风险: —</translation>
    </message>
    <message>
        <source>R-multiples: —</source>
        <translation>R 倍数: —</translation>
    </message>
    <message>
        <source>Notional: —</source>
        <translation>名义金额: —</translation>
    </message>
    <message>
        <source>Position Sizing — %1</source>
        <translation>仓位计算 — %1</translation>
    </message>
    <message>
        <source>Breakout</source>
        <translation>突破</translation>
    </message>
    <message>
        <source>Pullback</source>
        <translation>回调</translation>
    </message>
    <message>
        <source>Mean-Reversion</source>
        <translation>均值回归</translation>
    </message>
    <message>
        <source>Trend Continuation</source>
        <translation>趋势延续</translation>
    </message>
    <message>
        <source>News Reaction</source>
        <translation>新闻反应</translation>
    </message>
    <message>
        <source>Range-Bound</source>
        <translation>区间震荡</translation>
    </message>
    <message>
        <source>Scalp</source>
        <translation>剥头皮</translation>
    </message>
    <message>
        <source>Target is on the stop&apos;s side of the entry — no reward.</source>
        <translation>目标位于入场价的止损一侧 — 没有回报。</translation>
    </message>
    <message>
        <source>Confidence (1-5)</source>
        <translation>信心 (1-5)</translation>
    </message>
    <message>
        <source>R-ratio: —</source>
        <translation>R 比: —</translation>
    </message>
    <message>
        <source>Risk %: —</source>
        <translation>风险 %: —</translation>
    </message>
    <message>
        <source>Expected R: —</source>
        <translation>预期 R: —</translation>
    </message>
    <message>
        <source>Score: —</source>
        <translation>评分: —</translation>
    </message>
    <message>
        <source>Plan committed for %1</source>
        <translation>已为 %1 确认计划</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>ATR × K</source>
        <translation>ATR × K</translation>
    </message>
    <message>
        <source>Chandelier</source>
        <translation>吊灯止损</translation>
    </message>
    <message>
        <source>Swing-low (N)</source>
        <translation>波段低点 (N)</translation>
    </message>
    <message>
        <source>% retrace</source>
        <translation>% 回撤</translation>
    </message>
    <message>
        <source>K / r / N</source>
        <translation>K / r / N</translation>
    </message>
    <message>
        <source>Distance: $%1 (%2%)</source>
        <translation>距离: $%1 (%2%)</translation>
    </message>
    <message>
        <source>CURRENT TRAIL</source>
        <translation>当前追踪</translation>
    </message>
    <message>
        <source>LAST CLOSE</source>
        <translation>最近收盘</translation>
    </message>
    <message>
        <source>Distance to stop</source>
        <translation>距止损距离</translation>
    </message>
    <message>
        <source>Bars analysed</source>
        <translation>已分析K线</translation>
    </message>
    <message>
        <source>Trailing</source>
        <translation>追踪中</translation>
    </message>
    <message>
        <source>Working stop</source>
        <translation>当前止损单</translation>
    </message>
    <message>
        <source>Trail target</source>
        <translation>追踪目标</translation>
    </message>
    <message>
        <source>Moves sent</source>
        <translation>已发送调整</translation>
    </message>
    <message>
        <source>%1  -  last $%2 at %3</source>
        <translation>%1  -  最近 $%2 于 %3</translation>
    </message>
    <message>
        <source>DUR(m)</source>
        <translation>时长(m)</translation>
    </message>
    <message>
        <source>ALGO</source>
        <translation>算法</translation>
    </message>
    <message>
        <source>TWAP</source>
        <translation>TWAP</translation>
    </message>
    <message>
        <source>POV%</source>
        <translation>POV%</translation>
    </message>
    <message>
        <source>TWAP/VWAP routing requires a live data source (coming soon).</source>
        <translation>TWAP/VWAP 路由需要实时数据源 (即将推出)。</translation>
    </message>
    <message>
        <source>Cancelled — %1 slices remaining</source>
        <translation>已取消 — 剩余 %1 个切片</translation>
    </message>
    <message>
        <source>RUNNING · %1/%2 · next %3s</source>
        <translation>运行中 · %1/%2 · 下次 %3s</translation>
    </message>
    <message>
        <source>COMPLETE · %1 sh</source>
        <translation>完成 · %1 股</translation>
    </message>
    <message>
        <source>Parent order complete — %1 sh filled</source>
        <translation>母单完成 — 已成交 %1 股</translation>
    </message>
    <message>
        <source>%1 · %2 — planned child-slice schedule (no fills until live routing)</source>
        <translation>%1 · %2 — 计划的子单切片安排 (接通实盘路由前不会成交)</translation>
    </message>
    <message>
        <source>%1  — not a command in this build</source>
        <translation>%1  — 此版本中没有该命令</translation>
    </message>
    <message>
        <source>%1 imbalances  -  %2 bars</source>
        <translation>%1 个失衡  -  %2 根K线</translation>
    </message>
    <message>
        <source>%1 — %2
%3
Press to open the channel.</source>
        <translation>%1 — %2
%3
按下以打开该通道。</translation>
    </message>
    <message>
        <source>%1 — lit by %2. Nothing has come through this session.
Press to open the channel.</source>
        <translation>%1 — 由 %2 点亮。本次会话尚无任何数据通过。
按下以打开该通道。</translation>
    </message>
    <message>
        <source>%1 — nothing reads this channel until its panel is open, so I leave the lamp dark.
Press to open it; it reports from then on.</source>
        <translation>%1 — 在其面板打开之前没有任何东西读取此通道，所以我让指示灯保持熄灭。
按下以打开；此后它会开始报告。</translation>
    </message>
    <message>
        <source>%1 — nothing real feeds this channel yet, so I leave the lamp dark.
I won&apos;t blink a light that isn&apos;t reading anything.</source>
        <translation>%1 — 尚无真实数据接入此通道，所以我让指示灯保持熄灭。
我不会让一个什么都没读取的灯闪烁。</translation>
    </message>
    <message>
        <source>%1 — wired and reading. Nothing has come through this session.
Press to open the channel.</source>
        <translation>%1 — 已接通并在读取。本次会话尚无任何数据通过。
按下以打开该通道。</translation>
    </message>
    <message>
        <source>%1T</source>
        <translation>%1T</translation>
    </message>
    <message>
        <source>%1d ago</source>
        <translation>%1天前</translation>
    </message>
    <message>
        <source>%1h ago</source>
        <translation>%1小时前</translation>
    </message>
    <message>
        <source>%1m ago</source>
        <translation>%1分钟前</translation>
    </message>
    <message>
        <source>%1s ago</source>
        <translation>%1秒前</translation>
    </message>
    <message>
        <source>1C 25/15</source>
        <translation>1C 25/15</translation>
    </message>
    <message>
        <source>2C 25/50</source>
        <translation>2C 25/50</translation>
    </message>
    <message>
        <source>2TGT BE</source>
        <translation>2TGT BE</translation>
    </message>
    <message>
        <source>2TGT CMN</source>
        <translation>2TGT CMN</translation>
    </message>
    <message>
        <source>AGG x%1</source>
        <translation>聚合 x%1</translation>
    </message>
    <message>
        <source>AVG LOSS</source>
        <translation>平均亏损</translation>
    </message>
    <message>
        <source>AVG WIN</source>
        <translation>平均盈利</translation>
    </message>
    <message>
        <source>Active voice:</source>
        <translation>当前语音:</translation>
    </message>
    <message>
        <source>Alert webhook url:</source>
        <translation>预警 webhook URL:</translation>
    </message>
    <message>
        <source>B2</source>
        <translation>B2</translation>
    </message>
    <message>
        <source>BRKT —</source>
        <translation>括号单 —</translation>
    </message>
    <message>
        <source>CENTER</source>
        <translation>中心</translation>
    </message>
    <message>
        <source>CHAN</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>COMPOSITE  %1d</source>
        <translation>复合  %1d</translation>
    </message>
    <message>
        <source>COMPOSITE  %1d of %2</source>
        <translation>复合  %1d (共 %2)</translation>
    </message>
    <message>
        <source>CONTRACTS</source>
        <translation>合约数</translation>
    </message>
    <message>
        <source>CUM Δ</source>
        <translation>累计 Δ</translation>
    </message>
    <message>
        <source>Callout spacing (1–8 s):</source>
        <translation>播报间隔 (1–8 s):</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>命令</translation>
    </message>
    <message>
        <source>Commission schedule:</source>
        <translation>佣金表:</translation>
    </message>
    <message>
        <source>Confidence threshold:</source>
        <translation>置信度阈值:</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>控件</translation>
    </message>
    <message>
        <source>Custom IANA zone…</source>
        <translation>自定义 IANA 时区…</translation>
    </message>
    <message>
        <source>DAILY LOSS LIMIT HIT — TRADING LOCKED UNTIL NEXT SESSION</source>
        <translation>已触及每日亏损限额 — 交易锁定至下一时段</translation>
    </message>
    <message>
        <source>DAY $0</source>
        <translation>当日 $0</translation>
    </message>
    <message>
        <source>DD $0</source>
        <translation>DD $0</translation>
    </message>
    <message>
        <source>DD %1s</source>
        <translation>DD %1s</translation>
    </message>
    <message>
        <source>DD / RUNUP</source>
        <translation>DD / 最大浮盈</translation>
    </message>
    <message>
        <source>DEAD-MAN</source>
        <translation>死人开关</translation>
    </message>
    <message>
        <source>DRAWDOWN</source>
        <translation>回撤</translation>
    </message>
    <message>
        <source>Daily loss limit:</source>
        <translation>每日亏损限额:</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Dead-man hold ceiling</source>
        <translation>死人开关按住上限</translation>
    </message>
    <message>
        <source>Delta | Bar</source>
        <translation>Delta | K线</translation>
    </message>
    <message>
        <source>Delta | Day</source>
        <translation>Delta | 日</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Display timezone:</source>
        <translation>显示时区:</translation>
    </message>
    <message>
        <source>Does</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>EDGE</source>
        <translation>优势</translation>
    </message>
    <message>
        <source>EDGE LONG</source>
        <translation>多头优势</translation>
    </message>
    <message>
        <source>EDGE SHORT</source>
        <translation>空头优势</translation>
    </message>
    <message>
        <source>EU</source>
        <translation>EU</translation>
    </message>
    <message>
        <source>EUREX</source>
        <translation>EUREX</translation>
    </message>
    <message>
        <source>Engine %1</source>
        <translation>引擎 %1</translation>
    </message>
    <message>
        <source>Exchange (New York)</source>
        <translation>交易所 (纽约)</translation>
    </message>
    <message>
        <source>FEED</source>
        <translation>数据源</translation>
    </message>
    <message>
        <source>FIB</source>
        <translation>斐波那契</translation>
    </message>
    <message>
        <source>FILT</source>
        <translation>过滤</translation>
    </message>
    <message>
        <source>FOLLOW</source>
        <translation>跟随</translation>
    </message>
    <message>
        <source>FOOTPRINT %1m</source>
        <translation>足迹图 %1m</translation>
    </message>
    <message>
        <source>FORK</source>
        <translation>叉线</translation>
    </message>
    <message>
        <source>Finish | Bar</source>
        <translation>完成 | K线</translation>
    </message>
    <message>
        <source>GANN</source>
        <translation>江恩</translation>
    </message>
    <message>
        <source>GEX</source>
        <translation>GEX</translation>
    </message>
    <message>
        <source>GLOBEX</source>
        <translation>GLOBEX</translation>
    </message>
    <message>
        <source>Glow strength:</source>
        <translation>辉光强度:</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>IND</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>LADDER IS SAFE — CLICK [ SAFE ] TO ARM ONE-CLICK TRADING</source>
        <translation>阶梯处于安全状态 — 点击 [ 安全 ] 启用一键交易</translation>
    </message>
    <message>
        <source>LAST %1</source>
        <translation>最近 %1</translation>
    </message>
    <message>
        <source>LOCK</source>
        <translation>锁定</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Local feed port:</source>
        <translation>本地数据源端口:</translation>
    </message>
    <message>
        <source>MAG7</source>
        <translation>MAG7</translation>
    </message>
    <message>
        <source>MEAS</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>MIDI input</source>
        <translation>MIDI 输入</translation>
    </message>
    <message>
        <source>Marquee symbols:</source>
        <translation>跑马灯品种:</translation>
    </message>
    <message>
        <source>Master volume:</source>
        <translation>主音量:</translation>
    </message>
    <message>
        <source>Max order size:</source>
        <translation>最大订单数量:</translation>
    </message>
    <message>
        <source>Max position size:</source>
        <translation>最大持仓数量:</translation>
    </message>
    <message>
        <source>Microphone:</source>
        <translation>麦克风:</translation>
    </message>
    <message>
        <source>My computer (local)</source>
        <translation>我的电脑 (本地)</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Neural model folder:</source>
        <translation>神经网络模型文件夹:</translation>
    </message>
    <message>
        <source>News refresh interval:</source>
        <translation>新闻刷新间隔:</translation>
    </message>
    <message>
        <source>OPEN $0</source>
        <translation>持仓 $0</translation>
    </message>
    <message>
        <source>Opening layout:</source>
        <translation>启动布局:</translation>
    </message>
    <message>
        <source>Output device:</source>
        <translation>输出设备:</translation>
    </message>
    <message>
        <source>PARTIAL %1h</source>
        <translation>部分 %1h</translation>
    </message>
    <message>
        <source>PARTIAL %1m</source>
        <translation>部分 %1m</translation>
    </message>
    <message>
        <source>PF</source>
        <translation>PF</translation>
    </message>
    <message>
        <source>POST</source>
        <translation>盘后</translation>
    </message>
    <message>
        <source>PRE</source>
        <translation>盘前</translation>
    </message>
    <message>
        <source>PS</source>
        <translation>PS</translation>
    </message>
    <message>
        <source>Push-to-talk key:</source>
        <translation>按键通话键:</translation>
    </message>
    <message>
        <source>QTY %1</source>
        <translation>数量 %1</translation>
    </message>
    <message>
        <source>RECT</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>RENKO %1pt</source>
        <translation>Renko %1pt</translation>
    </message>
    <message>
        <source>RENKO %1pt DELAYED</source>
        <translation>Renko %1pt 延迟</translation>
    </message>
    <message>
        <source>RR</source>
        <translation>RR</translation>
    </message>
    <message>
        <source>RTH</source>
        <translation>RTH</translation>
    </message>
    <message>
        <source>RUNUP</source>
        <translation>最大浮盈</translation>
    </message>
    <message>
        <source>RVOL</source>
        <translation>RVOL</translation>
    </message>
    <message>
        <source>Range | Bar</source>
        <translation>区间 | K线</translation>
    </message>
    <message>
        <source>Recognition:</source>
        <translation>识别:</translation>
    </message>
    <message>
        <source>Role</source>
        <translation>角色</translation>
    </message>
    <message>
        <source>SCLP 12t</source>
        <translation>SCLP 12t</translation>
    </message>
    <message>
        <source>SCLP 2t</source>
        <translation>SCLP 2t</translation>
    </message>
    <message>
        <source>SCLP 4t</source>
        <translation>SCLP 4t</translation>
    </message>
    <message>
        <source>SCLP 8t</source>
        <translation>SCLP 8t</translation>
    </message>
    <message>
        <source>SEEDING</source>
        <translation>初始化中</translation>
    </message>
    <message>
        <source>SEL</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>SESSION</source>
        <translation>时段</translation>
    </message>
    <message>
        <source>SIMPLE</source>
        <translation>简单</translation>
    </message>
    <message>
        <source>SINCE OPEN</source>
        <translation>开盘以来</translation>
    </message>
    <message>
        <source>SL %1t</source>
        <translation>SL %1t</translation>
    </message>
    <message>
        <source>SL —</source>
        <translation>SL —</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Sound file (double-click to pick; blank = built-in)</source>
        <translation>声音文件 (双击选择；留空 = 内置)</translation>
    </message>
    <message>
        <source>Sound folder:</source>
        <translation>声音文件夹:</translation>
    </message>
    <message>
        <source>Speech engine:</source>
        <translation>语音引擎:</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>TP %1t</source>
        <translation>TP %1t</translation>
    </message>
    <message>
        <source>TP —</source>
        <translation>TP —</translation>
    </message>
    <message>
        <source>Text size:</source>
        <translation>文字大小:</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>主题:</translation>
    </message>
    <message>
        <source>Total Volume | Bar</source>
        <translation>总成交量 | K线</translation>
    </message>
    <message>
        <source>VA</source>
        <translation>VA</translation>
    </message>
    <message>
        <source>VOL · FOOTPRINT</source>
        <translation>成交量 · 足迹图</translation>
    </message>
    <message>
        <source>VPVR</source>
        <translation>VPVR</translation>
    </message>
    <message>
        <source>Voice pace:</source>
        <translation>语速:</translation>
    </message>
    <message>
        <source>Voice volume:</source>
        <translation>语音音量:</translation>
    </message>
    <message>
        <source>Volume/Sec | Bar</source>
        <translation>成交量/秒 | K线</translation>
    </message>
    <message>
        <source>W / L</source>
        <translation>胜 / 负</translation>
    </message>
    <message>
        <source>W%1</source>
        <translation>W%1</translation>
    </message>
    <message>
        <source>^ ABOVE  vol %1 (%2%)  POC </source>
        <translation>^ 上方  成交量 %1 (%2%)  POC </translation>
    </message>
    <message>
        <source>a price alert firing</source>
        <translation>价格预警触发</translation>
    </message>
    <message>
        <source>brick too small for today</source>
        <translation>砖块对今日而言太小</translation>
    </message>
    <message>
        <source>hold to enable order pads</source>
        <translation>按住以启用下单踏板</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>刚刚</translation>
    </message>
    <message>
        <source>loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>no bricks yet</source>
        <translation>尚无砖块</translation>
    </message>
    <message>
        <source>the day arc reaching a session mark</source>
        <translation>日内进程到达时段节点</translation>
    </message>
    <message>
        <source>the economic calendar refreshing</source>
        <translation>经济日历刷新</translation>
    </message>
    <message>
        <source>the ship&apos;s spoken answers</source>
        <translation>飞船的语音回答</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>不可用</translation>
    </message>
    <message>
        <source>v BELOW  vol %1 (%2%)  POC </source>
        <translation>v 下方  成交量 %1 (%2%)  POC </translation>
    </message>
    <message>
        <source>ΔHIST</source>
        <translation>ΔHIST</translation>
    </message>
    <message>
        <source>Starting balance</source>
        <translation>初始余额</translation>
    </message>
    <message>
        <source>Profit target</source>
        <translation>盈利目标</translation>
    </message>
    <message>
        <source>Daily loss limit</source>
        <translation>每日亏损限额</translation>
    </message>
    <message>
        <source>Trailing drawdown</source>
        <translation>追踪回撤</translation>
    </message>
    <message>
        <source>Max contracts</source>
        <translation>最大合约数</translation>
    </message>
    <message>
        <source>Minimum trading days</source>
        <translation>最少交易天数</translation>
    </message>
    <message>
        <source>Sessions</source>
        <translation>时段</translation>
    </message>
    <message>
        <source>Each session</source>
        <translation>每个时段</translation>
    </message>
    <message>
        <source>First session</source>
        <translation>首个时段</translation>
    </message>
    <message>
        <source>Eval Gym</source>
        <translation>考核训练场</translation>
    </message>
    <message>
        <source>No finished session from that date on - pick an earlier start.</source>
        <translation>该日期之后没有已完成的时段 - 请选择更早的开始日期。</translation>
    </message>
    <message>
        <source>SKIP DEAD</source>
        <translation>跳过冷清时段</translation>
    </message>
    <message>
        <source>RUN IT AGAIN</source>
        <translation>再运行一次</translation>
    </message>
    <message>
        <source>NEXT SESSION</source>
        <translation>下一时段</translation>
    </message>
    <message>
        <source>BUY MKT</source>
        <translation>市价买入</translation>
    </message>
    <message>
        <source>SELL MKT</source>
        <translation>市价卖出</translation>
    </message>
    <message>
        <source>No journaled fills inside this window</source>
        <translation>此窗口内没有已记录的成交</translation>
    </message>
    <message>
        <source>No moves recorded inside this window</source>
        <translation>此窗口内没有记录的走势</translation>
    </message>
    <message>
        <source>%1 of %2 trips carry a playbook setup</source>
        <translation>%2 笔中有 %1 笔带有策略手册中的策略</translation>
    </message>
    <message>
        <source>not evaluable — no playbook saved yet, so there is no setup to declare</source>
        <translation>无法评估 — 尚未保存策略手册，因此没有可声明的策略</translation>
    </message>
    <message>
        <source>%1 of %2 trips armed a protective stop</source>
        <translation>%2 笔中有 %1 笔设置了保护性止损</translation>
    </message>
    <message>
        <source>%1 of %2 trips written up</source>
        <translation>%2 笔中有 %1 笔已写复盘</translation>
    </message>
    <message>
        <source>not evaluable — a drill records no note or rating; write the attempt up in the journal and this grades</source>
        <translation>无法评估 — 演练不记录备注或评级；在交易日志中记下此次尝试后即可评分</translation>
    </message>
    <message>
        <source>score %1%2 over %3 marks</source>
        <translation>得分 %1%2 (共 %3 个标记)</translation>
    </message>
    <message>
        <source>not evaluable — no scored tag on these trips (a drill stamps context tags only)</source>
        <translation>无法评估 — 这些交易没有计分标签 (演练只打情境标签)</translation>
    </message>
    <message>
        <source>not evaluable — your own condition; a drill records no signal that decides it</source>
        <translation>无法评估 — 这是你自定的条件；演练不记录可判定它的信号</translation>
    </message>
    <message>
        <source>+%1 more conditions on this setup</source>
        <translation>此策略还有 +%1 个条件</translation>
    </message>
    <message>
        <source>not evaluable — same reason</source>
        <translation>无法评估 — 原因同上</translation>
    </message>
    <message>
        <source>COMPLIANCE · ATTEMPT %1</source>
        <translation>合规 · 第 %1 次尝试</translation>
    </message>
    <message>
        <source>no rules could be read for this attempt</source>
        <translation>此次尝试没有可读取的规则</translation>
    </message>
    <message>
        <source>no closed trip yet — nothing to grade</source>
        <translation>尚无已平仓交易 — 无可评分</translation>
    </message>
    <message>
        <source>PASS</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>MISS</source>
        <translation>未通过</translation>
    </message>
    <message>
        <source>ATT</source>
        <translation>尝试</translation>
    </message>
    <message>
        <source>MAX DD</source>
        <translation>最大回撤</translation>
    </message>
    <message>
        <source>COMPLY</source>
        <translation>合规</translation>
    </message>
    <message>
        <source>ORIG</source>
        <translation>原始</translation>
    </message>
    <message>
        <source>No closed trip on this attempt — nothing to grade.</source>
        <translation>此次尝试没有已平仓交易 — 无可评分。</translation>
    </message>
    <message>
        <source>Attempt %1 — %2 passed of %3 readable rules, %4 not evaluable:
</source>
        <translation>第 %1 次尝试 — %3 条可读规则中通过 %2 条，%4 条无法评估:
</translation>
    </message>
    <message>
        <source>Start (local)</source>
        <translation>开始 (本地)</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>BLIND DRILL</source>
        <translation>盲测演练</translation>
    </message>
    <message>
        <source>BY LEVEL TYPE</source>
        <translation>按价位类型</translation>
    </message>
    <message>
        <source>BY SYMBOL</source>
        <translation>按品种</translation>
    </message>
    <message>
        <source>no voice is connected</source>
        <translation>未连接语音</translation>
    </message>
    <message>
        <source>You closed %1 trade</source>
        <translation>你平仓了 %1 笔交易</translation>
    </message>
    <message>
        <source>You closed %1 trades</source>
        <translation>你平仓了 %1 笔交易</translation>
    </message>
    <message>
        <source>across %1 session this month.</source>
        <translation>，本月共 %1 个时段。</translation>
    </message>
    <message>
        <source>across %1 sessions this month.</source>
        <translation>，本月共 %1 个时段。</translation>
    </message>
    <message>
        <source>That session finished green.</source>
        <translation>该时段以盈利收尾。</translation>
    </message>
    <message>
        <source>That session finished red.</source>
        <translation>该时段以亏损收尾。</translation>
    </message>
    <message>
        <source>That session finished flat.</source>
        <translation>该时段以持平收尾。</translation>
    </message>
    <message>
        <source>%1 of those %2 sessions finished green.</source>
        <translation>这 %2 个时段中有 %1 个以盈利收尾。</translation>
    </message>
    <message>
        <source>%1% of your entries were long, %2% short.</source>
        <translation>你的入场中 %1% 为做多，%2% 为做空。</translation>
    </message>
    <message>
        <source>Your average winner is %1x your average loser — %2 winners, %3 losers.</source>
        <translation>你的平均盈利是平均亏损的 %1 倍 — 盈利 %2 笔，亏损 %3 笔。</translation>
    </message>
    <message>
        <source>You held your %1 winners %2 min on average, your %3 losers %4 min.</source>
        <translation>你的 %1 笔盈利交易平均持有 %2 分钟，%3 笔亏损交易平均 %4 分钟。</translation>
    </message>
    <message>
        <source>%1 of %2 decided trades closed green.</source>
        <translation>%2 笔有结果的交易中有 %1 笔盈利平仓。</translation>
    </message>
    <message>
        <source>%1 of %2 trades carry a playbook setup.</source>
        <translation>%2 笔交易中有 %1 笔带有策略手册中的策略。</translation>
    </message>
    <message>
        <source>The tag you reached for most was &quot;%1&quot; — %2 trade.</source>
        <translation>你最常用的标签是 &quot;%1&quot; — %2 笔交易。</translation>
    </message>
    <message>
        <source>The tag you reached for most was &quot;%1&quot; — %2 trades.</source>
        <translation>你最常用的标签是 &quot;%1&quot; — %2 笔交易。</translation>
    </message>
    <message>
        <source>THIS BOOK</source>
        <translation>本账簿</translation>
    </message>
    <message>
        <source>EXPORT — the copy you take with you</source>
        <translation>导出 — 随身带走的副本</translation>
    </message>
    <message>
        <source>One .zip you own: the journal database, a trades.csv any spreadsheet opens, and the chart captures. It carries a manifest with counts and a checksum for every file, and I read the whole thing back and verify it before I hand it to you — if anything fails, the archive is discarded and nothing you already had is touched. Put it somewhere that isn&apos;t this drive.</source>
        <translation>一个归你所有的 .zip: 交易日志数据库、任何电子表格都能打开的 trades.csv，以及图表截图。它附带一份清单，列出数量和每个文件的校验和；交给你之前我会完整读回并验证 — 若有任何失败，归档将被丢弃，你已有的内容不会受任何影响。请把它存放在此驱动器以外的地方。</translation>
    </message>
    <message>
        <source>AUTOMATIC BACKUPS — same drive, so not a substitute</source>
        <translation>自动备份 — 位于同一驱动器，不能替代</translation>
    </message>
    <message>
        <source>TRADES and IMAGES read &quot;—&quot; until a row has been verified — verifying reads every byte back and checks it against the manifest, so a number there means the archive was proven, not that its filename looked right. These generations live on this machine: they survive a corrupted book, a bad import and a mis-click. They do not survive the disk. Safety copies written before a restore are never pruned. Taking one snapshots and re-reads the whole book on the same thread that draws the ladder and the chart, so the terminal pauses while it runs — how long depends entirely on the size of your book, so I time every generation and print the measured figure in the line above rather than guess at one here. It holds off while a position is open, but not forever.</source>
        <translation>在某行通过验证之前，交易和图像显示为 &quot;—&quot; — 验证会读回每个字节并与清单核对，因此那里出现数字意味着归档已被证实，而不只是文件名看起来正确。这些版本保存在本机: 它们能挺过账簿损坏、错误导入和误点击，但挺不过磁盘故障。恢复前写入的安全副本永不清理。创建备份时会在绘制阶梯和图表的同一线程上对整个账簿做快照并重新读取，因此运行期间终端会暂停 — 时长完全取决于账簿大小，所以我为每个版本计时，并在上方一行显示实测值，而不在此猜测。有持仓时会推迟执行，但不会无限推迟。</translation>
    </message>
    <message>
        <source>RESTORE — this REPLACES your journal</source>
        <translation>恢复 — 这将替换你的交易日志</translation>
    </message>
    <message>
        <source>ENTRY PRICE</source>
        <translation>入场价</translation>
    </message>
    <message>
        <source>ENTRY TIME</source>
        <translation>入场时间</translation>
    </message>
    <message>
        <source>EXIT PRICE</source>
        <translation>出场价</translation>
    </message>
    <message>
        <source>EXIT TIME</source>
        <translation>出场时间</translation>
    </message>
    <message>
        <source>FEES (TOTAL)</source>
        <translation>手续费 (合计)</translation>
    </message>
    <message>
        <source>STOP (→ R)</source>
        <translation>止损 (→ R)</translation>
    </message>
    <message>
        <source>risk $%1 · %2R</source>
        <translation>风险 $%1 · %2R</translation>
    </message>
    <message>
        <source>risk $%1 (R tracks live)</source>
        <translation>风险 $%1 (R 实时跟踪)</translation>
    </message>
    <message>
        <source>symbol is required</source>
        <translation>品种为必填项</translation>
    </message>
    <message>
        <source>entry price must be &gt; 0</source>
        <translation>入场价必须 &gt; 0</translation>
    </message>
    <message>
        <source>exit price must be &gt; 0 (or tick &quot;still open&quot;)</source>
        <translation>出场价必须 &gt; 0 (或勾选 &quot;仍持仓&quot;)</translation>
    </message>
    <message>
        <source>exit time is before entry time</source>
        <translation>出场时间早于入场时间</translation>
    </message>
    <message>
        <source>account IMPORT is reserved for the CSV importer — pick another label (e.g. MANUAL)</source>
        <translation>账户 IMPORT 保留给 CSV 导入器 — 请选择其他标签 (如 MANUAL)</translation>
    </message>
    <message>
        <source>the journal could not book this trade — nothing was added</source>
        <translation>交易日志无法记录此交易 — 未添加任何内容</translation>
    </message>
    <message>
        <source>Detected:</source>
        <translation>检测到:</translation>
    </message>
    <message>
        <source>Source:</source>
        <translation>来源:</translation>
    </message>
    <message>
        <source>(blank)</source>
        <translation>(空白)</translation>
    </message>
    <message>
        <source>⚠ ALL %1 fills read as %2 — the Buy/Sell column may not be recognized, so nothing pairs into a trade. Raw side values we read: %3. Check the SIDE mapping.</source>
        <translation>⚠ 全部 %1 笔成交均被读取为 %2 — 买/卖列可能未被识别，因此无法配对成交易。读取到的原始方向值: %3。请检查 SIDE 映射。</translation>
    </message>
    <message>
        <source>%1 fills parsed</source>
        <translation>已解析 %1 笔成交</translation>
    </message>
    <message>
        <source>%1 non-fill row(s) filtered</source>
        <translation>已过滤 %1 行非成交记录</translation>
    </message>
    <message>
        <source>%1 already imported — skipped</source>
        <translation>%1 笔已导入 — 已跳过</translation>
    </message>
    <message>
        <source>→ 0 round trips ⚠ (nothing will show)</source>
        <translation>→ 0 笔往返交易 ⚠ (不会显示任何内容)</translation>
    </message>
    <message>
        <source>→ %1 round trips</source>
        <translation>→ %1 笔往返交易</translation>
    </message>
    <message>
        <source>%1 position(s) never flatten — kept open in the journal until a later export closes them</source>
        <translation>%1 个持仓从未平仓 — 在交易日志中保持持仓，直到后续导出将其平仓</translation>
    </message>
    <message>
        <source>%1 row(s) skipped</source>
        <translation>已跳过 %1 行</translation>
    </message>
    <message>
        <source> (a fractional quantity in row %1 — never rounded)</source>
        <translation> (第 %1 行为小数数量 — 不会取整)</translation>
    </message>
    <message>
        <source>⚠ %1 row(s): source multiplier ≠ the built-in contract table — check the prices in the preview</source>
        <translation>⚠ %1 行: 来源乘数 ≠ 内置合约表 — 请在预览中检查价格</translation>
    </message>
    <message>
        <source>account labels from the file, &quot;Imported&quot; tag</source>
        <translation>使用文件中的账户标签，&quot;Imported&quot; 标签</translation>
    </message>
    <message>
        <source>imported under account IMPORT with an &quot;Imported&quot; tag</source>
        <translation>以 &quot;Imported&quot; 标签导入到账户 IMPORT</translation>
    </message>
    <message>
        <source>Import complete</source>
        <translation>导入完成</translation>
    </message>
    <message>
        <source>Import finished — but nothing to show</source>
        <translation>导入完成 — 但没有可显示的内容</translation>
    </message>
    <message>
        <source>Copied %1 tag from the trade above</source>
        <translation>已从上方交易复制 %1 个标签</translation>
    </message>
    <message>
        <source>Copied %1 tags from the trade above</source>
        <translation>已从上方交易复制 %1 个标签</translation>
    </message>
    <message>
        <source>onto %1 trade.</source>
        <translation>到 %1 笔交易。</translation>
    </message>
    <message>
        <source>onto %1 trades.</source>
        <translation>到 %1 笔交易。</translation>
    </message>
    <message>
        <source>Cleared tags on %1 trade.</source>
        <translation>已清除 %1 笔交易的标签。</translation>
    </message>
    <message>
        <source>Cleared tags on %1 trades.</source>
        <translation>已清除 %1 笔交易的标签。</translation>
    </message>
    <message>
        <source>Tagged %1 trade.</source>
        <translation>已为 %1 笔交易打标签。</translation>
    </message>
    <message>
        <source>Tagged %1 trades.</source>
        <translation>已为 %1 笔交易打标签。</translation>
    </message>
    <message>
        <source>this trade</source>
        <translation>此交易</translation>
    </message>
    <message>
        <source>%1 YTD</source>
        <translation>%1 年初至今</translation>
    </message>
    <message>
        <source>READING TAPE</source>
        <translation>正在读取逐笔</translation>
    </message>
    <message>
        <source>%1 MATCHES</source>
        <translation>%1 个匹配</translation>
    </message>
    <message>
        <source>NO ANSWER</source>
        <translation>无响应</translation>
    </message>
    <message>
        <source>▶ Play</source>
        <translation>▶ 播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>▶ Playing</source>
        <translation>▶ 播放中</translation>
    </message>
    <message>
        <source>❚❚ Paused</source>
        <translation>❚❚ 已暂停</translation>
    </message>
    <message>
        <source>■ Stopped</source>
        <translation>■ 已停止</translation>
    </message>
    <message>
        <source>SET IT UP, THEN RUN</source>
        <translation>先设置，再运行</translation>
    </message>
    <message>
        <source>READING TAPE %1 OF %2</source>
        <translation>正在读取逐笔 %1 / %2</translation>
    </message>
    <message>
        <source>RUNNING THE STUDY %1 OF %2</source>
        <translation>正在运行研究 %1 / %2</translation>
    </message>
    <message>
        <source>RUNNING THE STUDY</source>
        <translation>正在运行研究</translation>
    </message>
    <message>
        <source>%1 FIRINGS</source>
        <translation>%1 次触发</translation>
    </message>
    <message>
        <source>%1 ROUND TRIPS</source>
        <translation>%1 笔往返交易</translation>
    </message>
    <message>
        <source>ROUND TRIPS</source>
        <translation>往返交易</translation>
    </message>
    <message>
        <source>DAYS ON TAPE</source>
        <translation>逐笔天数</translation>
    </message>
    <message>
        <source>HOURS ON TAPE</source>
        <translation>逐笔小时数</translation>
    </message>
    <message>
        <source>PLAYBOOK</source>
        <translation>策略手册</translation>
    </message>
    <message>
        <source>RISK PLAN</source>
        <translation>风险计划</translation>
    </message>
    <message>
        <source>JOURNALED</source>
        <translation>已记录</translation>
    </message>
    <message>
        <source>DISCIPLINE</source>
        <translation>纪律</translation>
    </message>
    <message>
        <source>TOP SETUP</source>
        <translation>最佳策略</translation>
    </message>
    <message>
        <source>— none tagged</source>
        <translation>— 无标签</translation>
    </message>
    <message>
        <source>×%1 trades</source>
        <translation>×%1 笔</translation>
    </message>
    <message>
        <source>PLAYBOOK STREAK</source>
        <translation>策略手册连续</translation>
    </message>
    <message>
        <source>RISK STREAK</source>
        <translation>风险计划连续</translation>
    </message>
    <message>
        <source>DISCIPLINE MARKS</source>
        <translation>纪律标记</translation>
    </message>
    <message>
        <source>+%1 patient  /  −%2 mistake</source>
        <translation>+%1 耐心  /  −%2 失误</translation>
    </message>
    <message>
        <source>INSTRUMENT</source>
        <translation>品种</translation>
    </message>
    <message>
        <source>EXCHANGE</source>
        <translation>交易所</translation>
    </message>
    <message>
        <source>POINT VALUE</source>
        <translation>每点价值</translation>
    </message>
    <message>
        <source>CURRENCY</source>
        <translation>货币</translation>
    </message>
    <message>
        <source>YOUR SYMBOL</source>
        <translation>你的品种</translation>
    </message>
    <message>
        <source>Put the symbol you actually trade on the chart. The ladder, the tape and every linked panel follow the same one - you set it once, here.</source>
        <translation>把你实际交易的品种放到图表上。阶梯、逐笔和所有联动面板都跟随同一品种 - 只需在这里设置一次。</translation>
    </message>
    <message>
        <source>PICK A SYMBOL</source>
        <translation>选择品种</translation>
    </message>
    <message>
        <source>THE LADDER</source>
        <translation>阶梯</translation>
    </message>
    <message>
        <source>Resting bid and ask size, one row per price, straight off the depth feed. It starts SAFE: arming it is a deliberate click on the ARM chip, so nothing fires while you are still reading it.</source>
        <translation>挂单买卖量，每个价格一行，直接来自深度行情。启动时为 SAFE: 启用需要有意点击 ARM 按钮，所以在你还在查看时不会发出任何订单。</translation>
    </message>
    <message>
        <source>THE GAMMA WALLS</source>
        <translation>Gamma 墙</translation>
    </message>
    <message>
        <source>Dealer gamma by strike. The tall stacks are where hedging piles up - the levels price keeps stalling into. When the data is delayed or the session is closed I stamp it and say so rather than draw you a guess.</source>
        <translation>按行权价的做市商 gamma。高柱是对冲集中之处 - 价格反复停滞的价位。数据延迟或时段已收盘时，我会标注并说明，而不是给你画一个猜测。</translation>
    </message>
    <message>
        <source>THAT&apos;S THE LOOP</source>
        <translation>流程就是这样</translation>
    </message>
    <message>
        <source>The rest is keys. Ctrl+P is the command palette - type a panel name and it opens. F1 lists every shortcut. The ? on any panel&apos;s title bar explains that panel. I will not ask again.</source>
        <translation>剩下的就是快捷键。Ctrl+P 是命令面板 - 输入面板名称即可打开。F1 列出所有快捷键。任意面板标题栏上的 ? 会解释该面板。我不会再问了。</translation>
    </message>
    <message>
        <source>(alt)</source>
        <translation>(备选)</translation>
    </message>
    <message>
        <source>Boot stage %1 (session bell)</source>
        <translation>启动阶段 %1 (时段铃声)</translation>
    </message>
    <message>
        <source>Boot stage %1</source>
        <translation>启动阶段 %1</translation>
    </message>
    <message>
        <source>Voice: Ship voice — %1 clips loaded</source>
        <translation>语音: 飞船语音 — 已加载 %1 个片段</translation>
    </message>
    <message>
        <source>Voice: branded vocab NOT loaded (0 clips)</source>
        <translation>语音: 品牌词汇未加载 (0 个片段)</translation>
    </message>
    <message>
        <source>Voice: non-branded voice active (ship voice not selected)</source>
        <translation>语音: 非品牌语音已启用 (未选择飞船语音)</translation>
    </message>
    <message>
        <source>Panels</source>
        <translation>面板</translation>
    </message>
    <message>
        <source>Concepts</source>
        <translation>概念</translation>
    </message>
    <message>
        <source>Glossary</source>
        <translation>术语表</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>品种</translation>
    </message>
    <message>
        <source>How-To</source>
        <translation>操作指南</translation>
    </message>
    <message>
        <source>Market Lore</source>
        <translation>市场典故</translation>
    </message>
    <message>
        <source>The Ship</source>
        <translation>飞船</translation>
    </message>
    <message>
        <source>FX DESK</source>
        <translation>外汇工作台</translation>
    </message>
    <message>
        <source>CRYPTO DESK</source>
        <translation>加密工作台</translation>
    </message>
    <message>
        <source>OPTIONS DESK</source>
        <translation>期权工作台</translation>
    </message>
    <message>
        <source>EQUITY RESEARCH</source>
        <translation>股票研究</translation>
    </message>
    <message>
        <source>OPENING DESK</source>
        <translation>开盘工作台</translation>
    </message>
    <message>
        <source>SETUP NAMED</source>
        <translation>已命名策略</translation>
    </message>
    <message>
        <source>STOP PLANNED</source>
        <translation>已计划止损</translation>
    </message>
    <message>
        <source>WROTE IT UP</source>
        <translation>已写复盘</translation>
    </message>
    <message>
        <source>TEMPER</source>
        <translation>情绪</translation>
    </message>
    <message>
        <source>POSITIVE GAMMA</source>
        <translation>正 GAMMA</translation>
    </message>
    <message>
        <source>NEGATIVE GAMMA</source>
        <translation>负 GAMMA</translation>
    </message>
    <message>
        <source>NO REGIME CAPTURED</source>
        <translation>未记录状态</translation>
    </message>
    <message>
        <source>NO PLAN</source>
        <translation>无计划</translation>
    </message>
    <message>
        <source>TARGET</source>
        <translation>目标</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>止损</translation>
    </message>
    <message>
        <source>AMBIGUOUS</source>
        <translation>不明确</translation>
    </message>
    <message>
        <source>OPEN</source>
        <translation>持仓中</translation>
    </message>
    <message>
        <source>BETA TRACKER</source>
        <translation>Beta 跟踪</translation>
    </message>
    <message>
        <source>MKT</source>
        <translation>市价</translation>
    </message>
    <message>
        <source>LMT</source>
        <translation>限价</translation>
    </message>
    <message>
        <source>READY</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>WALK-FORWARD</source>
        <translation>滚动前推</translation>
    </message>
    <message>
        <source>OVERVIEW</source>
        <translation>概览</translation>
    </message>
    <message>
        <source>NOW</source>
        <translation>当前</translation>
    </message>
    <message>
        <source>SPOT</source>
        <translation>现货</translation>
    </message>
    <message>
        <source>LEVELS</source>
        <translation>价位</translation>
    </message>
    <message>
        <source>GAMMA STREAM</source>
        <translation>GAMMA STREAM</translation>
    </message>
    <message>
        <source>SYM</source>
        <translation>品种</translation>
    </message>
    <message>
        <source>%1 · %2 BARS</source>
        <translation>%1 · %2 根K线</translation>
    </message>
    <message>
        <source>HALF-LIFE</source>
        <translation>半衰期</translation>
    </message>
    <message>
        <source>COINTEGRATION</source>
        <translation>协整</translation>
    </message>
    <message>
        <source>MODERATE</source>
        <translation>中等</translation>
    </message>
    <message>
        <source>HMM REGIME</source>
        <translation>HMM 状态</translation>
    </message>
    <message>
        <source>TRENDING</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>DAYS</source>
        <translation>天数</translation>
    </message>
    <message>
        <source>Z-SCORE</source>
        <translation>Z 分数</translation>
    </message>
    <message>
        <source>SIGNAL</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>STRONG TREND</source>
        <translation>强趋势</translation>
    </message>
    <message>
        <source>RANGE</source>
        <translation>区间</translation>
    </message>
    <message>
        <source>REGIME</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>LOOKBACK</source>
        <translation>回看期</translation>
    </message>
    <message>
        <source>HORIZON</source>
        <translation>预测期</translation>
    </message>
    <message>
        <source>VOL FORECAST</source>
        <translation>波动率预测</translation>
    </message>
    <message>
        <source>noise</source>
        <translation>噪音</translation>
    </message>
    <message>
        <source>against</source>
        <translation>逆向</translation>
    </message>
    <message>
        <source>with</source>
        <translation>顺向</translation>
    </message>
    <message>
        <source>est %1</source>
        <translation>估计 %1</translation>
    </message>
    <message>
        <source>OVERNIGHT RECAP · PRIOR SESSION (00Z) + GLOBEX</source>
        <translation>隔夜回顾 · 前一时段 (00Z) + GLOBEX</translation>
    </message>
    <message>
        <source>YOUR LEVELS OVERNIGHT · HELD OR BROKE</source>
        <translation>你的价位隔夜表现 · 守住或突破</translation>
    </message>
    <message>
        <source>Your %1 scored level — none tested overnight</source>
        <translation>你的 %1 个已评分价位 — 隔夜均未测试</translation>
    </message>
    <message>
        <source>Your %1 scored levels — none tested overnight</source>
        <translation>你的 %1 个已评分价位 — 隔夜均未测试</translation>
    </message>
    <message>
        <source>TODAY&apos;S CALENDAR · TIMES TYPICAL ET</source>
        <translation>今日日历 · 时间一般为 ET</translation>
    </message>
    <message>
        <source>Awaiting calendar feed...</source>
        <translation>等待日历数据...</translation>
    </message>
    <message>
        <source>Calendar feed unavailable</source>
        <translation>日历数据不可用</translation>
    </message>
    <message>
        <source>YOUR EDGE ON EVENT DAYS</source>
        <translation>你在事件日的优势</translation>
    </message>
    <message>
        <source>ARMED ALERTS · NEAREST FIRST</source>
        <translation>已启用预警 · 最近优先</translation>
    </message>
    <message>
        <source>No armed alerts</source>
        <translation>无已启用预警</translation>
    </message>
    <message>
        <source>OPEN POSITIONS · JOURNAL</source>
        <translation>持仓 · 交易日志</translation>
    </message>
    <message>
        <source>Flat — no open positions</source>
        <translation>空仓 — 无持仓</translation>
    </message>
    <message>
        <source>WORKING ORDERS · FOLLOWED + OPEN SYMS</source>
        <translation>挂单 · 关注 + 持仓品种</translation>
    </message>
    <message>
        <source>WORKING ORDERS · PAPER · FOLLOWED + OPEN SYMS</source>
        <translation>挂单 · 模拟 · 关注 + 持仓品种</translation>
    </message>
    <message>
        <source>Order book not attached</source>
        <translation>未连接订单簿</translation>
    </message>
    <message>
        <source>Paper book not attached</source>
        <translation>未连接模拟账簿</translation>
    </message>
    <message>
        <source>No working orders</source>
        <translation>无挂单</translation>
    </message>
    <message>
        <source>practice drills</source>
        <translation>练习演练</translation>
    </message>
    <message>
        <source>SIM</source>
        <translation>SIM</translation>
    </message>
    <message>
        <source>52-WEEK RANGE</source>
        <translation>52 周区间</translation>
    </message>
    <message>
        <source>CONSENSUS</source>
        <translation>一致预期</translation>
    </message>
    <message>
        <source>per-symbol fundamentals</source>
        <translation>按品种基本面</translation>
    </message>
    <message>
        <source>Below zero = inverted (recession signal) · 10Y-2Y canonical · %1</source>
        <translation>低于零 = 倒挂 (衰退信号) · 以 10Y-2Y 为标准 · %1</translation>
    </message>
    <message>
        <source>10Y-2Y</source>
        <translation>10Y-2Y</translation>
    </message>
    <message>
        <source>10Y-3M</source>
        <translation>10Y-3M</translation>
    </message>
    <message>
        <source>30Y-10Y</source>
        <translation>30Y-10Y</translation>
    </message>
    <message>
        <source>PERFORMANCE</source>
        <translation>绩效</translation>
    </message>
    <message>
        <source>TRADE QUALITY</source>
        <translation>交易质量</translation>
    </message>
    <message>
        <source>real run - %1 %2</source>
        <translation>真实运行 - %1 %2</translation>
    </message>
    <message>
        <source>SMA 20/50 Crossover</source>
        <translation>SMA 20/50 交叉</translation>
    </message>
    <message>
        <source>SMA 10/30 Crossover</source>
        <translation>SMA 10/30 交叉</translation>
    </message>
    <message>
        <source>TF:</source>
        <translation>周期:</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>从:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>至:</translation>
    </message>
    <message>
        <source>Write a strategy first.</source>
        <translation>请先编写策略。</translation>
    </message>
    <message>
        <source>Backtest runner unavailable — try again shortly.</source>
        <translation>回测运行器不可用 — 请稍后重试。</translation>
    </message>
    <message>
        <source>Backtest failed (HTTP %1).</source>
        <translation>回测失败 (HTTP %1)。</translation>
    </message>
    <message>
        <source>Strategy error: %1</source>
        <translation>策略错误: %1</translation>
    </message>
    <message>
        <source>see script</source>
        <translation>见脚本</translation>
    </message>
    <message>
        <source>The strategy must reference &apos;slow_len&apos; for the sweep to vary it — reload a template if you removed it.</source>
        <translation>策略必须引用 &apos;slow_len&apos; 才能在扫描中改变它 — 如果你删除了它，请重新加载模板。</translation>
    </message>
    <message>
        <source>Set a valid slow-period range (from below to, 2+ steps) to sweep.</source>
        <translation>请设置有效的慢线周期范围 (起点小于终点，2 步以上) 以进行扫描。</translation>
    </message>
    <message>
        <source>The strategy must reference &apos;slow_len&apos; so walk-forward can optimize it — reload a template if you removed it.</source>
        <translation>策略必须引用 &apos;slow_len&apos; 才能让滚动前推对其优化 — 如果你删除了它，请重新加载模板。</translation>
    </message>
    <message>
        <source>Set a valid slow-period range (from below to, 2+ steps) — walk-forward optimizes over the sweep range.</source>
        <translation>请设置有效的慢线周期范围 (起点小于终点，2 步以上) — 滚动前推在扫描范围内优化。</translation>
    </message>
    <message>
        <source>Date range too short for %1 folds — each fold needs at least 2 days. Widen From/To or lower the fold count.</source>
        <translation>日期范围不足以分成 %1 折 — 每折至少需要 2 天。请扩大起止日期或减少折数。</translation>
    </message>
    <message>
        <source>Walk-forward fold %1/%2: in-sample slow=%3 (%4/%5)…</source>
        <translation>滚动前推 第 %1/%2 折: 样本内 慢线=%3 (%4/%5)…</translation>
    </message>
    <message>
        <source>Walk-forward fold %1/%2: OUT-OF-SAMPLE with slow=%3…</source>
        <translation>滚动前推 第 %1/%2 折: 样本外 慢线=%3…</translation>
    </message>
    <message>
        <source>LOAN COMPOSITION · weekly / annual growth</source>
        <translation>贷款构成 · 周 / 年增长</translation>
    </message>
    <message>
        <source>CONSENSUS MEDIAN BY FORECAST YEAR</source>
        <translation>按预测年份的一致预期中位数</translation>
    </message>
    <message>
        <source>favourable</source>
        <translation>有利</translation>
    </message>
    <message>
        <source>adverse</source>
        <translation>不利</translation>
    </message>
    <message>
        <source>GLOBAL CHOKEPOINTS - DAILY VESSEL TRANSITS</source>
        <translation>全球咽喉要道 - 每日船舶通行</translation>
    </message>
    <message>
        <source>maritime chokepoint transits - vs 7d = flow vs prior-week norm</source>
        <translation>海上咽喉要道通行量 - vs 7d = 相对前一周常态的流量</translation>
    </message>
    <message>
        <source>tanker</source>
        <translation>油轮</translation>
    </message>
    <message>
        <source>box</source>
        <translation>集装箱</translation>
    </message>
    <message>
        <source>bulk</source>
        <translation>散货</translation>
    </message>
    <message>
        <source>BY COUNTRY</source>
        <translation>按国家</translation>
    </message>
    <message>
        <source>index 100 = trend · above blue / below red%1</source>
        <translation>指数 100 = 趋势 · 高于为蓝 / 低于为红%1</translation>
    </message>
    <message>
        <source>above</source>
        <translation>高于</translation>
    </message>
    <message>
        <source>below</source>
        <translation>低于</translation>
    </message>
    <message>
        <source>INFLATION vs UNEMPLOYMENT  ANNUAL %</source>
        <translation>通胀 vs 失业率  年度 %</translation>
    </message>
    <message>
        <source>MAJOR ECONOMIES - LATEST ANNUAL</source>
        <translation>主要经济体 - 最新年度</translation>
    </message>
    <message>
        <source>TURNOVER · PER MONTH</source>
        <translation>成交额 · 每月</translation>
    </message>
    <message>
        <source>BY LOAN TYPE · quarterly / annual Δ (bps)</source>
        <translation>按贷款类型 · 季度 / 年度 Δ (bps)</translation>
    </message>
    <message>
        <source>BY PRODUCT (Mb/d)</source>
        <translation>按产品 (Mb/d)</translation>
    </message>
    <message>
        <source>new</source>
        <translation>新</translation>
    </message>
    <message>
        <source>SUBS</source>
        <translation>子公司</translation>
    </message>
    <message>
        <source>JURIS</source>
        <translation>司法辖区</translation>
    </message>
    <message>
        <source>OFFSHORE</source>
        <translation>离岸</translation>
    </message>
    <message>
        <source>INST</source>
        <translation>机构</translation>
    </message>
    <message>
        <source>HOLDERS</source>
        <translation>持有人</translation>
    </message>
    <message>
        <source>EMP</source>
        <translation>员工</translation>
    </message>
    <message>
        <source>TICKER</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>FILING</source>
        <translation>申报</translation>
    </message>
    <message>
        <source>No filings in this view</source>
        <translation>此视图中没有申报文件</translation>
    </message>
    <message>
        <source>FINANCIALS — %1 · as filed</source>
        <translation>财务报表 — %1 · 按原始申报</translation>
    </message>
    <message>
        <source>%1 has no SEC filings — pick a US-listed stock (the megacaps, any chain name)</source>
        <translation>%1 没有 SEC 申报文件 — 请选择美国上市股票 (巨头股、任何链上名称)</translation>
    </message>
    <message>
        <source>Statements unavailable — %1</source>
        <translation>报表不可用 — %1</translation>
    </message>
    <message>
        <source>growth</source>
        <translation>增长</translation>
    </message>
    <message>
        <source>decline</source>
        <translation>下降</translation>
    </message>
    <message>
        <source>SCORECARD — %1%2</source>
        <translation>评分卡 — %1%2</translation>
    </message>
    <message>
        <source>PIOTROSKI F-SCORE · nine tests · Piotroski (2000)</source>
        <translation>PIOTROSKI F 分数 · 九项检验 · Piotroski (2000)</translation>
    </message>
    <message>
        <source>REVENUE  ·  FREE CASH FLOW · annual, as filed</source>
        <translation>营收  ·  自由现金流 · 年度，按原始申报</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>未通过</translation>
    </message>
    <message>
        <source>Screener unavailable — %1</source>
        <translation>筛选器不可用 — %1</translation>
    </message>
    <message>
        <source>LO</source>
        <translation>低</translation>
    </message>
    <message>
        <source>ENTRY/EXIT</source>
        <translation>入场/出场</translation>
    </message>
    <message>
        <source>CLOSE + RAILS</source>
        <translation>收盘价 + 轨道</translation>
    </message>
    <message>
        <source>awaiting flow</source>
        <translation>等待资金流</translation>
    </message>
    <message>
        <source>BUY-LED</source>
        <translation>买方主导</translation>
    </message>
    <message>
        <source>SELL-LED</source>
        <translation>卖方主导</translation>
    </message>
    <message>
        <source>BALANCED</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>DELTA (win)</source>
        <translation>DELTA (窗口)</translation>
    </message>
    <message>
        <source>CVD (cum)</source>
        <translation>CVD (累计)</translation>
    </message>
    <message>
        <source>IMBALANCE</source>
        <translation>失衡</translation>
    </message>
    <message>
        <source>BUY / SELL PRESSURE</source>
        <translation>买 / 卖压力</translation>
    </message>
    <message>
        <source>sell</source>
        <translation>卖</translation>
    </message>
    <message>
        <source>RECENT SWING PIVOTS</source>
        <translation>近期波段转折点</translation>
    </message>
    <message>
        <source>CLOSE + SWING MAP</source>
        <translation>收盘价 + 波段图</translation>
    </message>
    <message>
        <source>swing structure + double tops/bottoms - computed</source>
        <translation>波段结构 + 双顶/双底 - 计算所得</translation>
    </message>
    <message>
        <source>HH</source>
        <translation>HH</translation>
    </message>
    <message>
        <source>HL</source>
        <translation>HL</translation>
    </message>
    <message>
        <source>LH</source>
        <translation>LH</translation>
    </message>
    <message>
        <source>LL</source>
        <translation>LL</translation>
    </message>
    <message>
        <source>Floor</source>
        <translation>Floor</translation>
    </message>
    <message>
        <source>Camarilla</source>
        <translation>Camarilla</translation>
    </message>
    <message>
        <source>PIVOT LEDGER</source>
        <translation>枢轴点台账</translation>
    </message>
    <message>
        <source>PIVOT</source>
        <translation>枢轴点</translation>
    </message>
    <message>
        <source>BAND×ATR</source>
        <translation>带宽×ATR</translation>
    </message>
    <message>
        <source>DETECTED LEVELS</source>
        <translation>检测到的价位</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the data feed</source>
        <translation>无法连接数据源</translation>
    </message>
    <message>
        <source>hover for value · blue improving · red deteriorating</source>
        <translation>悬停查看数值 · 蓝色改善 · 红色恶化</translation>
    </message>
    <message>
        <source>mortgage rates - home-price index - housing supply</source>
        <translation>抵押贷款利率 - 房价指数 - 住房供应</translation>
    </message>
    <message>
        <source>rose</source>
        <translation>上升</translation>
    </message>
    <message>
        <source>fell</source>
        <translation>下降</translation>
    </message>
    <message>
        <source>INDICATORS</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>macro indicators - latest reading vs prior</source>
        <translation>宏观指标 - 最新值 vs 前值</translation>
    </message>
    <message>
        <source>alert</source>
        <translation>警报</translation>
    </message>
    <message>
        <source>warn</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>MM long</source>
        <translation>MM 多头</translation>
    </message>
    <message>
        <source>MM short</source>
        <translation>MM 空头</translation>
    </message>
    <message>
        <source>TOP SETTLEMENT FAILS</source>
        <translation>交收失败前列</translation>
    </message>
    <message>
        <source>fear</source>
        <translation>恐慌</translation>
    </message>
    <message>
        <source>complacent</source>
        <translation>自满</translation>
    </message>
    <message>
        <source>SHORT % OF CONSOLIDATED VOLUME</source>
        <translation>综合成交量中的卖空 %</translation>
    </message>
    <message>
        <source>consolidated short volume %1 - heat: low short%-to-high short% - bar = short share - click to chart</source>
        <translation>综合卖空成交量 %1 - 热度: 卖空% 由低到高 - 柱 = 卖空占比 - 点击查看图表</translation>
    </message>
    <message>
        <source>LARGEST BANKS</source>
        <translation>最大银行</translation>
    </message>
    <message>
        <source>uninsured-deposit ratio = run-risk share · amber &gt; 40% · red &gt; 55%</source>
        <translation>未投保存款比率 = 挤兑风险占比 · 琥珀色 &gt; 40% · 红色 &gt; 55%</translation>
    </message>
    <message>
        <source>BY INSTRUMENT</source>
        <translation>按品种</translation>
    </message>
    <message>
        <source>marketable debt by instrument · share of marketable%1</source>
        <translation>可流通债务按品种 · 占可流通债务比例%1</translation>
    </message>
    <message>
        <source>OVERNIGHT RATES</source>
        <translation>隔夜利率</translation>
    </message>
    <message>
        <source>FED BALANCE SHEET - SOMA</source>
        <translation>美联储资产负债表 - SOMA</translation>
    </message>
    <message>
        <source>rich/runoff+</source>
        <translation>偏贵/缩表+</translation>
    </message>
    <message>
        <source>SWAP LINES</source>
        <translation>互换额度</translation>
    </message>
    <message>
        <source>WEEKLY USD PROVIDED · %1 · LAST %2</source>
        <translation>每周美元供给 · %1 · 最近 %2</translation>
    </message>
    <message>
        <source>outstanding now · weekly draws%1</source>
        <translation>当前未偿 · 每周提取%1</translation>
    </message>
    <message>
        <source>calm</source>
        <translation>平静</translation>
    </message>
    <message>
        <source>elevated</source>
        <translation>偏高</translation>
    </message>
    <message>
        <source>stress</source>
        <translation>压力</translation>
    </message>
    <message>
        <source>peak wk</source>
        <translation>峰值周</translation>
    </message>
    <message>
        <source>COMPONENTS · weekly liquidity impact</source>
        <translation>构成 · 每周流动性影响</translation>
    </message>
    <message>
        <source>ACCEPTED OVERNIGHT</source>
        <translation>隔夜接受额</translation>
    </message>
    <message>
        <source>MARKET CONDITIONS</source>
        <translation>市场状况</translation>
    </message>
    <message>
        <source>stop-out rate</source>
        <translation>截止利率</translation>
    </message>
    <message>
        <source>counterparties</source>
        <translation>交易对手</translation>
    </message>
    <message>
        <source>daily ON-RRP · %1</source>
        <translation>每日 ON-RRP · %1</translation>
    </message>
    <message>
        <source>10Y BREAKEVEN</source>
        <translation>10年盈亏平衡</translation>
    </message>
    <message>
        <source>10Y REAL YIELD</source>
        <translation>10年实际收益率</translation>
    </message>
    <message>
        <source>TENOR CURVE</source>
        <translation>期限曲线</translation>
    </message>
    <message>
        <source>Tenor</source>
        <translation>期限</translation>
    </message>
    <message>
        <source>Nominal</source>
        <translation>名义</translation>
    </message>
    <message>
        <source>Real</source>
        <translation>实际</translation>
    </message>
    <message>
        <source>Breakevn</source>
        <translation>盈亏平衡</translation>
    </message>
    <message>
        <source>Real-Nom</source>
        <translation>实际-名义</translation>
    </message>
    <message>
        <source>Chg bps</source>
        <translation>变动 bps</translation>
    </message>
    <message>
        <source>RECENT AUCTIONS (most recent first)</source>
        <translation>近期拍卖 (最新在前)</translation>
    </message>
    <message>
        <source>B/C = demand · Ind% = foreign · %1 auctions/90d</source>
        <translation>B/C = 需求 · Ind% = 海外 · %1 次拍卖/90天</translation>
    </message>
    <message>
        <source>strong</source>
        <translation>强劲</translation>
    </message>
    <message>
        <source>soft</source>
        <translation>疲软</translation>
    </message>
    <message>
        <source>RECENT OPERATIONS</source>
        <translation>近期操作</translation>
    </message>
    <message>
        <source>par offered vs redeemed ($B) · ratio = offered ÷ redeemed (demand)</source>
        <translation>报价面值 vs 赎回 ($B) · 比率 = 报价 ÷ 赎回 (需求)</translation>
    </message>
    <message>
        <source>FISCAL HEADLINE</source>
        <translation>财政要点</translation>
    </message>
    <message>
        <source>TGA NET-LIQUIDITY (1D)</source>
        <translation>TGA 净流动性 (1D)</translation>
    </message>
    <message>
        <source>1D change</source>
        <translation>1D 变动</translation>
    </message>
    <message>
        <source>Avg rate as of</source>
        <translation>平均利率 截至</translation>
    </message>
    <message>
        <source>debt %1  -  TGA %2</source>
        <translation>债务 %1  -  TGA %2</translation>
    </message>
    <message>
        <source>rate</source>
        <translation>利率</translation>
    </message>
    <message>
        <source>5y5y</source>
        <translation>5y5y</translation>
    </message>
    <message>
        <source>1-DAY</source>
        <translation>1日</translation>
    </message>
    <message>
        <source>1-WEEK</source>
        <translation>1周</translation>
    </message>
    <message>
        <source>Firm</source>
        <translation>机构</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>评级</translation>
    </message>
    <message>
        <source>per fiscal quarter · bar = vs range · click chart to change symbol</source>
        <translation>按财季 · 柱 = 相对区间 · 点击图表切换品种</translation>
    </message>
    <message>
        <source>grew</source>
        <translation>增长</translation>
    </message>
    <message>
        <source>Venue</source>
        <translation>场所</translation>
    </message>
    <message>
        <source>Tier</source>
        <translation>层级</translation>
    </message>
    <message>
        <source>% of ATS</source>
        <translation>ATS 占比 %</translation>
    </message>
    <message>
        <source>Δpp</source>
        <translation>Δpp</translation>
    </message>
    <message>
        <source>Prints</source>
        <translation>成交笔数</translation>
    </message>
    <message>
        <source>Sh/print</source>
        <translation>股/笔</translation>
    </message>
    <message>
        <source>FINRA weekly ATS · %1 prints, %2 · share is of THIS SYMBOL&apos;S off-exchange volume, never of tape</source>
        <translation>FINRA 每周 ATS · %1 笔成交，%2 · 占比基于此品种的场外成交量，而非全部成交</translation>
    </message>
    <message>
        <source>block venue</source>
        <translation>大宗交易场所</translation>
    </message>
    <message>
        <source>%1 — last holdings table %2</source>
        <translation>%1 — 最近持仓表 %2</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>13F holdings · SEC filings, as reported</source>
        <translation>13F 持仓 · SEC 申报，按报告所列</translation>
    </message>
    <message>
        <source>No positions in this filing</source>
        <translation>此申报中没有持仓</translation>
    </message>
    <message>
        <source>not reporting: %1</source>
        <translation>未申报: %1</translation>
    </message>
    <message>
        <source>Insider</source>
        <translation>内部人</translation>
    </message>
    <message>
        <source>% Stake</source>
        <translation>% 持股</translation>
    </message>
    <message>
        <source>TOTAL VALUE</source>
        <translation>总市值</translation>
    </message>
    <message>
        <source>HOLDERS TRACKED</source>
        <translation>跟踪持有人</translation>
    </message>
    <message>
        <source>LATEST FILING</source>
        <translation>最新申报</translation>
    </message>
    <message>
        <source>stale filing</source>
        <translation>过期申报</translation>
    </message>
    <message>
        <source>No filer opened a position this quarter</source>
        <translation>本季度没有申报人建仓</translation>
    </message>
    <message>
        <source>Nothing to show in this view</source>
        <translation>此视图中没有可显示的内容</translation>
    </message>
    <message>
        <source>per-symbol entity master - identity / identifiers / legal</source>
        <translation>按品种实体主数据 - 身份 / 标识符 / 法律</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>PAGEVIEW TREND</source>
        <translation>页面浏览趋势</translation>
    </message>
    <message>
        <source>daily passive-attention index - vs median baseline</source>
        <translation>每日被动关注度指数 - 相对中位数基线</translation>
    </message>
    <message>
        <source>spike</source>
        <translation>激增</translation>
    </message>
    <message>
        <source>fading</source>
        <translation>减弱</translation>
    </message>
    <message>
        <source>AT</source>
        <translation>触及</translation>
    </message>
    <message>
        <source>NEAR</source>
        <translation>接近</translation>
    </message>
    <message>
        <source>APPR</source>
        <translation>逼近</translation>
    </message>
    <message>
        <source>FAR</source>
        <translation>远离</translation>
    </message>
    <message>
        <source>NH-NL %1  ·  %2↑ / %3↓  ·  univ %4</source>
        <translation>NH-NL %1  ·  %2↑ / %3↓  ·  样本 %4</translation>
    </message>
    <message>
        <source>UPCOMING EARNINGS</source>
        <translation>即将发布财报</translation>
    </message>
    <message>
        <source>NAMES</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>ADV</source>
        <translation>上涨</translation>
    </message>
    <message>
        <source>DEC</source>
        <translation>下跌</translation>
    </message>
    <message>
        <source>CLOCK</source>
        <translation>时钟</translation>
    </message>
    <message>
        <source>uptick</source>
        <translation>上涨跳动</translation>
    </message>
    <message>
        <source>downtick</source>
        <translation>下跌跳动</translation>
    </message>
    <message>
        <source>UPCOMING EXPIRATIONS</source>
        <translation>即将到期</translation>
    </message>
    <message>
        <source>options-expiration calendar · computed</source>
        <translation>期权到期日历 · 计算所得</translation>
    </message>
    <message>
        <source>quad</source>
        <translation>四巫日</translation>
    </message>
    <message>
        <source>VIX</source>
        <translation>VIX</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>流通股</translation>
    </message>
    <message>
        <source>MOVERS</source>
        <translation>异动</translation>
    </message>
    <message>
        <source>gap up</source>
        <translation>跳空高开</translation>
    </message>
    <message>
        <source>gap down</source>
        <translation>跳空低开</translation>
    </message>
    <message>
        <source>RVOL&gt;=3</source>
        <translation>RVOL&gt;=3</translation>
    </message>
    <message>
        <source>OTHER</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>yes% blue = bullish / red = bearish · sorted by 24h volume</source>
        <translation>yes% 蓝 = 看涨 / 红 = 看跌 · 按 24h 成交量排序</translation>
    </message>
    <message>
        <source>bullish</source>
        <translation>看涨</translation>
    </message>
    <message>
        <source>bearish</source>
        <translation>看跌</translation>
    </message>
    <message>
        <source>Information Technology</source>
        <translation>信息技术</translation>
    </message>
    <message>
        <source>Health Care</source>
        <translation>医疗保健</translation>
    </message>
    <message>
        <source>Consumer Discretionary</source>
        <translation>非必需消费品</translation>
    </message>
    <message>
        <source>Communication Services</source>
        <translation>通信服务</translation>
    </message>
    <message>
        <source>Industrials</source>
        <translation>工业</translation>
    </message>
    <message>
        <source>Consumer Staples</source>
        <translation>必需消费品</translation>
    </message>
    <message>
        <source>Utilities</source>
        <translation>公用事业</translation>
    </message>
    <message>
        <source>Materials</source>
        <translation>原材料</translation>
    </message>
    <message>
        <source>Real Estate</source>
        <translation>房地产</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>加载中...</translation>
    </message>
    <message>
        <source>WT%</source>
        <translation>WT%</translation>
    </message>
    <message>
        <source>RS1M</source>
        <translation>RS1M</translation>
    </message>
    <message>
        <source>RS3M</source>
        <translation>RS3M</translation>
    </message>
    <message>
        <source>SPY 1M %1% / 3M %2%</source>
        <translation>SPY 1M %1% / 3M %2%</translation>
    </message>
    <message>
        <source>RECENT SETBACKS</source>
        <translation>近期挫折</translation>
    </message>
    <message>
        <source>halted trials = bearish drug catalyst · red = terminated / amber = suspended</source>
        <translation>叫停的试验 = 药物利空催化剂 · 红 = 终止 / 琥珀 = 暂停</translation>
    </message>
    <message>
        <source>terminated</source>
        <translation>已终止</translation>
    </message>
    <message>
        <source>suspended</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>geopolitical alert</source>
        <translation>地缘政治警报</translation>
    </message>
    <message>
        <source>INSTRUMENTS (LIVE)</source>
        <translation>品种 (实时)</translation>
    </message>
    <message>
        <source>GEOPOLITICAL RISK</source>
        <translation>地缘政治风险</translation>
    </message>
    <message>
        <source>Severity</source>
        <translation>严重程度</translation>
    </message>
    <message>
        <source>GDP</source>
        <translation>GDP</translation>
    </message>
    <message>
        <source>GDP / capita</source>
        <translation>人均 GDP</translation>
    </message>
    <message>
        <source>Population</source>
        <translation>人口</translation>
    </message>
    <message>
        <source>CPI YoY</source>
        <translation>CPI 同比</translation>
    </message>
    <message>
        <source>Unemployment</source>
        <translation>失业率</translation>
    </message>
    <message>
        <source>Debt / GDP</source>
        <translation>债务 / GDP</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>无数据</translation>
    </message>
    <message>
        <source>Authorities</source>
        <translation>当局</translation>
    </message>
    <message>
        <source>CORRELATION MATRIX · 1m returns · 2h</source>
        <translation>相关性矩阵 · 1m 收益率 · 2h</translation>
    </message>
    <message>
        <source>Matrix hidden - panel too small for two symbols</source>
        <translation>矩阵已隐藏 - 面板太小，无法容纳两个品种</translation>
    </message>
    <message>
        <source>PAIRWISE rho</source>
        <translation>两两 rho</translation>
    </message>
    <message>
        <source>-1 inverse</source>
        <translation>-1 反向</translation>
    </message>
    <message>
        <source>FINANCIAL CONDITIONS — SUBINDICES</source>
        <translation>金融状况 — 分项指数</translation>
    </message>
    <message>
        <source>tightening / risk-off</source>
        <translation>收紧 / 避险</translation>
    </message>
    <message>
        <source>loosening / risk-on</source>
        <translation>宽松 / 风险偏好</translation>
    </message>
    <message>
        <source>FUND IN %1</source>
        <translation>距资金费 %1</translation>
    </message>
    <message>
        <source>OKX unreachable from this machine</source>
        <translation>本机无法访问 OKX</translation>
    </message>
    <message>
        <source>PERPETUAL FUNDING - MAJORS</source>
        <translation>永续资金费率 - 主流币</translation>
    </message>
    <message>
        <source>Fund 8h</source>
        <translation>资金费 8h</translation>
    </message>
    <message>
        <source>APR</source>
        <translation>年化</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下次</translation>
    </message>
    <message>
        <source>Perpetual funding rates across major venues</source>
        <translation>主要交易所的永续资金费率</translation>
    </message>
    <message>
        <source>longs crowded</source>
        <translation>多头拥挤</translation>
    </message>
    <message>
        <source>shorts crowded</source>
        <translation>空头拥挤</translation>
    </message>
    <message>
        <source>symbol</source>
        <translation>品种</translation>
    </message>
    <message>
        <source>RELATIVE STRENGTH  (-100 ... +100)</source>
        <translation>相对强弱  (-100 ... +100)</translation>
    </message>
    <message>
        <source>strongest pair %1/%2  (long %1 / short %2)</source>
        <translation>最强货币对 %1/%2  (做多 %1 / 做空 %2)</translation>
    </message>
    <message>
        <source>weak</source>
        <translation>弱</translation>
    </message>
    <message>
        <source>net ETF creations/redemptions · bar = 5-day flow magnitude</source>
        <translation>ETF 净申购/赎回 · 柱 = 5 日流量规模</translation>
    </message>
    <message>
        <source>inflow</source>
        <translation>流入</translation>
    </message>
    <message>
        <source>outflow</source>
        <translation>流出</translation>
    </message>
    <message>
        <source>BASE \ QUOTE  -  CELL = BASE VS QUOTE CHANGE %</source>
        <translation>基础货币 \ 计价货币  -  单元格 = 基础货币相对计价货币的变动 %</translation>
    </message>
    <message>
        <source>CURRENCY STRENGTH  -  STRONGEST TO WEAKEST</source>
        <translation>货币强弱  -  由强到弱</translation>
    </message>
    <message>
        <source>heat +/-%1% full-scale - cell = base vs quote change % - diagonal = base vs itself</source>
        <translation>热度 +/-%1% 满刻度 - 单元格 = 基础货币相对计价货币的变动 % - 对角线 = 基础货币自身</translation>
    </message>
    <message>
        <source>Grid feeds unreachable from this machine</source>
        <translation>本机无法访问网格数据源</translation>
    </message>
    <message>
        <source>outperform</source>
        <translation>跑赢</translation>
    </message>
    <message>
        <source>underperform</source>
        <translation>跑输</translation>
    </message>
    <message>
        <source>SIM · disarmed</source>
        <translation>SIM · 已停用</translation>
    </message>
    <message>
        <source>SIM · armed · %1 · today %2 pts · %3W %4L</source>
        <translation>SIM · 已启用 · %1 · 今日 %2 点 · %3胜 %4负</translation>
    </message>
    <message>
        <source>SIM · armed · %1 · %2 gamma · today %3 pts · %4W %5L</source>
        <translation>SIM · 已启用 · %1 · %2 gamma · 今日 %3 点 · %4胜 %5负</translation>
    </message>
    <message>
        <source> · in a trade</source>
        <translation> · 交易中</translation>
    </message>
    <message>
        <source>SIM · armed · %1 opens at %2 ET</source>
        <translation>SIM · 已启用 · %1 于 %2 ET 开盘</translation>
    </message>
    <message>
        <source>the desk</source>
        <translation>工作台</translation>
    </message>
    <message>
        <source>Open: %1</source>
        <translation>持仓: %1</translation>
    </message>
    <message>
        <source>session closed</source>
        <translation>时段已收盘</translation>
    </message>
    <message>
        <source>in trade</source>
        <translation>交易中</translation>
    </message>
    <message>
        <source>resting</source>
        <translation>挂单中</translation>
    </message>
    <message>
        <source>done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>nothing closed on %1 %2 yet — no edge to show</source>
        <translation>%1 %2 尚无平仓 — 无优势可显示</translation>
    </message>
    <message>
        <source>Modify order</source>
        <translation>修改订单</translation>
    </message>
    <message>
        <source>New price for %1 %2:</source>
        <translation>%1 %2 的新价格:</translation>
    </message>
    <message>
        <source>New watchlist</source>
        <translation>新建自选列表</translation>
    </message>
    <message>
        <source>List name:</source>
        <translation>列表名称:</translation>
    </message>
    <message>
        <source>Rename watchlist</source>
        <translation>重命名自选列表</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>新名称:</translation>
    </message>
    <message>
        <source>No symbols</source>
        <translation>无品种</translation>
    </message>
    <message>
        <source>%1 symbol</source>
        <translation>%1 个品种</translation>
    </message>
    <message>
        <source>%1 symbols</source>
        <translation>%1 个品种</translation>
    </message>
    <message>
        <source>sign in for futures, crypto streams free</source>
        <translation>期货需登录，加密货币免费推送</translation>
    </message>
    <message>
        <source>%1   |   as of %2   |   Ticks: %3</source>
        <translation>%1   |   截至 %2   |   Tick: %3</translation>
    </message>
    <message>
        <source>Quotes STALE — %1</source>
        <translation>报价过期 — %1</translation>
    </message>
    <message>
        <source>off - trailing is opt-in</source>
        <translation>关闭 - 追踪止损需手动开启</translation>
    </message>
    <message>
        <source>off - %1</source>
        <translation>关闭 - %1</translation>
    </message>
    <message>
        <source>kill switch engaged</source>
        <translation>紧急停止已触发</translation>
    </message>
    <message>
        <source>risk lockout - nothing leaves the terminal</source>
        <translation>风险锁定 - 终端不会发出任何订单</translation>
    </message>
    <message>
        <source>trading is SAFE - arm the ladder first</source>
        <translation>交易处于 SAFE - 请先启用阶梯</translation>
    </message>
    <message>
        <source>flat - nothing to protect</source>
        <translation>空仓 - 无需保护</translation>
    </message>
    <message>
        <source>waiting for the working book</source>
        <translation>等待挂单簿</translation>
    </message>
    <message>
        <source>no protective stop working on this position</source>
        <translation>此持仓没有生效的保护性止损</translation>
    </message>
    <message>
        <source>%1 protective stops working - trailing needs exactly one</source>
        <translation>有 %1 个保护性止损生效 - 追踪止损只需恰好一个</translation>
    </message>
    <message>
        <source>cannot tell this resting stop from a stop-entry order</source>
        <translation>无法区分此挂单止损与止损入场单</translation>
    </message>
    <message>
        <source>modify in flight - waiting for the answer</source>
        <translation>修改已发送 - 等待回应</translation>
    </message>
    <message>
        <source>side does not match the open position</source>
        <translation>方向与当前持仓不符</translation>
    </message>
    <message>
        <source>no bars for %1</source>
        <translation>%1 无K线</translation>
    </message>
    <message>
        <source>no trail level computed yet</source>
        <translation>尚未计算追踪价位</translation>
    </message>
    <message>
        <source>trail is %1s old - too stale to move a stop on</source>
        <translation>追踪价位已过 %1 秒 - 太旧，无法据此移动止损</translation>
    </message>
    <message>
        <source>bar interval unknown - cannot tell whether the feed is behind</source>
        <translation>K线周期未知 - 无法判断数据是否滞后</translation>
    </message>
    <message>
        <source>newest bar is %1s old - the feed is behind</source>
        <translation>最新K线已过 %1 秒 - 数据滞后</translation>
    </message>
    <message>
        <source>no mark - cannot test the level against the market</source>
        <translation>无标记价 - 无法将价位与市场比对</translation>
    </message>
    <message>
        <source>mark is %1s old - cannot test the level against it</source>
        <translation>标记价已过 %1 秒 - 无法据此比对价位</translation>
    </message>
    <message>
        <source>no usable level for this side</source>
        <translation>此方向没有可用价位</translation>
    </message>
    <message>
        <source>trail has not improved on the working stop</source>
        <translation>追踪价位未优于当前止损</translation>
    </message>
    <message>
        <source>move is under one tick</source>
        <translation>移动幅度不足一个 tick</translation>
    </message>
    <message>
        <source>level is at or through the market - it would fire on arrival</source>
        <translation>价位已触及或越过市价 - 一到达就会成交</translation>
    </message>
    <message>
        <source>cooling down after the last move</source>
        <translation>上次移动后冷却中</translation>
    </message>
    <message>
        <source>symbol changed</source>
        <translation>品种已更改</translation>
    </message>
    <message>
        <source>the protective stop was replaced</source>
        <translation>保护性止损已被替换</translation>
    </message>
    <message>
        <source>the protective stop is no longer the only one</source>
        <translation>保护性止损不再是唯一的</translation>
    </message>
    <message>
        <source>the protective stop is no longer working</source>
        <translation>保护性止损已不再生效</translation>
    </message>
    <message>
        <source>modify went unanswered</source>
        <translation>修改未获回应</translation>
    </message>
    <message>
        <source>position closed</source>
        <translation>持仓已平</translation>
    </message>
    <message>
        <source>position flipped side</source>
        <translation>持仓方向已反转</translation>
    </message>
    <message>
        <source>trading disarmed</source>
        <translation>交易已停用</translation>
    </message>
    <message>
        <source>risk lockout</source>
        <translation>风险锁定</translation>
    </message>
    <message>
        <source>stop move refused</source>
        <translation>止损移动被拒绝</translation>
    </message>
    <message>
        <source>the modify landed late - re-arm to continue</source>
        <translation>修改生效过晚 - 重新启用以继续</translation>
    </message>
    <message>
        <source>PENDING</source>
        <translation>待定</translation>
    </message>
    <message>
        <source>SKIPPED</source>
        <translation>已跳过</translation>
    </message>
    <message>
        <source>up/BMO/buy</source>
        <translation>上涨/盘前/买入</translation>
    </message>
    <message>
        <source>down/high-impact</source>
        <translation>下跌/高影响</translation>
    </message>
    <message>
        <source>drain/down</source>
        <translation>抽离/下跌</translation>
    </message>
    <message>
        <source>inject/up</source>
        <translation>注入/上涨</translation>
    </message>
    <message>
        <source>Building workspace…</source>
        <translation>正在构建工作区…</translation>
    </message>
    <message>
        <source>Show on Chart works on the charted symbol (%1) — opening this %2 trade in the Film Room.</source>
        <translation>在图表上显示 仅适用于图表当前品种 (%1) — 将在录像室中打开这笔 %2 交易。</translation>
    </message>
    <message>
        <source>This trade is outside the loaded chart range — opening it in the Film Room instead.</source>
        <translation>此交易超出已加载的图表范围 — 改为在录像室中打开。</translation>
    </message>
    <message>
        <source>Show on Chart</source>
        <translation>在图表上显示</translation>
    </message>
    <message>
        <source>Compiling %1 …</source>
        <translation>正在编译 %1 …</translation>
    </message>
    <message>
        <source>✗ Build failed.</source>
        <translation>✗ 构建失败。</translation>
    </message>
    <message>
        <source>✗ Built, but load failed: %1</source>
        <translation>✗ 已构建，但加载失败: %1</translation>
    </message>
    <message>
        <source>✓ Loaded study &apos;%1&apos; — added to Add Study.</source>
        <translation>✓ 已加载指标 &apos;%1&apos; — 已加入 添加指标。</translation>
    </message>
    <message>
        <source>Replaced %1 occurrence(s).</source>
        <translation>已替换 %1 处。</translation>
    </message>
    <message>
        <source>GAMMA WALLS · %1 strikes beyond view</source>
        <translation>Gamma 墙 · %1 个行权价在视图外</translation>
    </message>
    <message>
        <source>GAMMA WALLS</source>
        <translation>Gamma 墙</translation>
    </message>
    <message>
        <source>GAMMA OI+VOL · %1 beyond view</source>
        <translation>GAMMA OI+成交量 · %1 个在视图外</translation>
    </message>
    <message>
        <source>GAMMA OI+VOL</source>
        <translation>GAMMA OI+成交量</translation>
    </message>
    <message>
        <source>%1 agree</source>
        <translation>%1 个一致</translation>
    </message>
    <message>
        <source>%1 bars  %2</source>
        <translation>%1 根K线  %2</translation>
    </message>
    <message>
        <source>BOX</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>GANN 1x1</source>
        <translation>GANN 1x1</translation>
    </message>
    <message>
        <source>ZIGZAG</source>
        <translation>之字形</translation>
    </message>
    <message>
        <source>VERT</source>
        <translation>垂直线</translation>
    </message>
    <message>
        <source>ARROW</source>
        <translation>箭头</translation>
    </message>
    <message>
        <source>new — no touches yet</source>
        <translation>新 — 尚无触及</translation>
    </message>
    <message>
        <source>touches</source>
        <translation>触及</translation>
    </message>
    <message>
        <source>√ held</source>
        <translation>√ 守住</translation>
    </message>
    <message>
        <source>× broke</source>
        <translation>× 突破</translation>
    </message>
    <message>
        <source>retests</source>
        <translation>回测</translation>
    </message>
    <message>
        <source>respect</source>
        <translation>有效</translation>
    </message>
    <message>
        <source>touch</source>
        <translation>触及</translation>
    </message>
    <message>
        <source>scored live since drawn</source>
        <translation>自绘制起实时评分</translation>
    </message>
    <message>
        <source>scored since %1 %2</source>
        <translation>自 %1 %2 起评分</translation>
    </message>
    <message>
        <source>That date is newer than the loaded series.</source>
        <translation>该日期晚于已加载的数据序列。</translation>
    </message>
    <message>
        <source>That date is past the history this timeframe reaches — try a higher timeframe.</source>
        <translation>该日期超出此周期可回溯的历史 — 请尝试更大的周期。</translation>
    </message>
    <message>
        <source>Jump to date</source>
        <translation>跳转到日期</translation>
    </message>
    <message>
        <source>Chart snapshot copied — %1</source>
        <translation>已复制图表快照 — %1</translation>
    </message>
    <message>
        <source>buy · light</source>
        <translation>买 · 轻</translation>
    </message>
    <message>
        <source>buy · mid</source>
        <translation>买 · 中</translation>
    </message>
    <message>
        <source>buy · deep</source>
        <translation>买 · 重</translation>
    </message>
    <message>
        <source>sell · light</source>
        <translation>卖 · 轻</translation>
    </message>
    <message>
        <source>sell · mid</source>
        <translation>卖 · 中</translation>
    </message>
    <message>
        <source>sell · deep</source>
        <translation>卖 · 重</translation>
    </message>
    <message>
        <source>%1  (%2 ticks)</source>
        <translation>%1  (%2 tick)</translation>
    </message>
    <message>
        <source>BUY VOL</source>
        <translation>买入量</translation>
    </message>
    <message>
        <source>SELL VOL</source>
        <translation>卖出量</translation>
    </message>
    <message>
        <source>unknown — this feed carries no aggressor split for the bar</source>
        <translation>未知 — 此数据源不提供该K线的主动方拆分</translation>
    </message>
    <message>
        <source>CLIMAX</source>
        <translation>高潮</translation>
    </message>
    <message>
        <source>STATE</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>forming — not final</source>
        <translation>形成中 — 未定型</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>已收盘</translation>
    </message>
    <message>
        <source>FINGERPRINT</source>
        <translation>指纹</translation>
    </message>
    <message>
        <source>This is the newest bar of a series that rolls on traded volume rather than the clock, so I have no honest end time to sort prints against. I would rather show you nothing than guess the boundary.</source>
        <translation>这是一个按成交量而非时间滚动的序列的最新K线，因此我没有可靠的结束时间来归类成交。与其猜测边界，我宁可什么都不显示。</translation>
    </message>
    <message>
        <source>No print has reached this chart yet. The ledger fills from the live tape while the chart is open and stays empty until the first trade lands.</source>
        <translation>此图表尚未收到任何成交。图表打开期间，台账会从实时逐笔中填充，在第一笔成交到达之前保持为空。</translation>
    </message>
    <message>
        <source>The ledger covers this window but holds no print inside it — nothing traded here while the chart was listening.</source>
        <translation>台账覆盖此窗口，但其中没有成交 — 图表监听期间此处没有任何交易。</translation>
    </message>
    <message>
        <source>LEDGER · empty.</source>
        <translation>台账 · 空。</translation>
    </message>
    <message>
        <source>FINGERPRINT · FNV-1a over symbol · timeframe · bar time and every value printed above it, exactly as printed. This bar is still forming, so its digits change with every print it takes — they witness the snapshot in front of you, not the bar it will become. Take the autopsy again after it closes for the digits that stay put.</source>
        <translation>指纹 · 对品种 · 周期 · K线时间及其上方显示的每个数值按显示原样计算 FNV-1a。此K线仍在形成中，因此每笔成交都会改变这些数字 — 它们见证的是你眼前的快照，而非它最终形成的K线。收盘后再剖析一次，即可得到不再变化的数字。</translation>
    </message>
    <message>
        <source>FINGERPRINT · FNV-1a over symbol · timeframe · bar time and every value printed above it, exactly as printed. This bar is closed, so it will print these same digits every time — and a re-seed that revises it changes them.</source>
        <translation>指纹 · 对品种 · 周期 · K线时间及其上方显示的每个数值按显示原样计算 FNV-1a。此K线已收盘，因此每次都会显示相同的数字 — 而修订它的重新播种会改变这些数字。</translation>
    </message>
    <message>
        <source>ITEM</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>RANGE / TIME</source>
        <translation>区间 / 时间</translation>
    </message>
    <message>
        <source>MATCH BAND</source>
        <translation>匹配带</translation>
    </message>
    <message>
        <source>VS LAST</source>
        <translation>较上次</translation>
    </message>
    <message>
        <source>no live print on this chart yet</source>
        <translation>此图表尚无实时成交</translation>
    </message>
    <message>
        <source>LOADED</source>
        <translation>已加载</translation>
    </message>
    <message>
        <source>not scored yet</source>
        <translation>尚未评分</translation>
    </message>
    <message>
        <source>no resolved tests yet</source>
        <translation>尚无已判定的测试</translation>
    </message>
    <message>
        <source>Respected-vs-blown is graded against a level you drew, so with no level within the match band there is no hit rate to show. Drop a level here and the tape starts scoring it.</source>
        <translation>有效/失效是按你绘制的价位评分的，匹配带内没有价位就没有命中率可显示。在这里放一个价位，逐笔就会开始为它评分。</translation>
    </message>
    <message>
        <source>server profile over the tick tape</source>
        <translation>基于逐笔数据的服务器端分布</translation>
    </message>
    <message>
        <source>options positioning</source>
        <translation>期权持仓布局</translation>
    </message>
    <message>
        <source>traded here</source>
        <translation>在此成交</translation>
    </message>
    <message>
        <source>RTH SESSIONS THAT TRADED HERE  ·  none in the loaded range</source>
        <translation>在此成交的 RTH 时段  ·  已加载范围内无</translation>
    </message>
    <message>
        <source>The POC and value area in the READ column are MODELLED, not measured: with no per-price volume ladder on this series I spread each bar&apos;s volume evenly across its own true high-low on a tick grid and read the 70% area off that — the identical calculation the chart&apos;s session overlays draw, so this and the lines on your screen always agree. It is a model of where volume sat, not a count of it. The VOLUME column is not modelled: it is the real volume of the whole bars that traded through this price.</source>
        <translation>读数列中的 POC 和价值区是模型值，而非实测: 此序列没有逐价成交量阶梯，因此我把每根K线的成交量按 tick 网格均匀分布在其真实高低点之间，并据此读取 70% 区域 — 与图表时段叠加层的计算完全相同，所以这里与屏幕上的线始终一致。这是成交量分布位置的模型，而不是计数。成交量列不是模型值: 它是穿过此价格的整根K线的真实成交量。</translation>
    </message>
    <message>
        <source>OUTSIDE RTH</source>
        <translation>RTH 之外</translation>
    </message>
    <message>
        <source>overnight trade at this price</source>
        <translation>此价格的隔夜成交</translation>
    </message>
    <message>
        <source>SELL-DOMINANT</source>
        <translation>卖方主导</translation>
    </message>
    <message>
        <source>BUY-DOMINANT</source>
        <translation>买方主导</translation>
    </message>
    <message>
        <source>BASIS · Sessions are this instrument&apos;s regular-hours runs — the same segmentation the chart&apos;s session overlays use — over the bars this chart has loaded, and nothing older. Trade outside those hours is counted separately in the OUTSIDE RTH row rather than dropped.
MEASURED vs MODELLED, because the difference matters when you quote one of these numbers: VOLUME is measured — the real volume of the whole BARS that traded through this price, not volume-at-price, because this series carries no per-price ladder. The POC and value area are MODELLED off that same missing ladder: each bar&apos;s volume spread evenly across its own true high-low on a tick grid, then the 70% area, exactly as the chart draws its session overlays. Where volume sat, not a count of it.
Held-vs-broke comes from the tape&apos;s own touch engine, which only grades levels you drew, and a rate under five decided tests is withheld rather than printed. Anything with no real source here is left out rather than guessed.</source>
        <translation>依据 · 时段是此品种的常规交易时段 — 与图表时段叠加层使用的划分相同 — 仅限此图表已加载的K线，不含更早数据。这些时段之外的交易不会被丢弃，而是在 RTH 之外 一行中单独统计。
实测 vs 模型，因为引用这些数字时差别很重要: 成交量是实测的 — 穿过此价格的整根K线的真实成交量，而非逐价成交量，因为此序列没有逐价阶梯。POC 和价值区是在缺少该阶梯的情况下建模得出的: 每根K线的成交量按 tick 网格均匀分布在其真实高低点之间，然后取 70% 区域，与图表绘制时段叠加层的方式完全相同。表示成交量分布的位置，而不是计数。
守住/突破来自逐笔自身的触及引擎，它只为你绘制的价位评分，已判定测试少于五次的比率不予显示。此处没有真实来源的内容一律省略，而不是猜测。</translation>
    </message>
    <message>
        <source>Live broker connected — ladder live routing is the next phase; paper trading is disabled meanwhile.</source>
        <translation>实盘经纪商已连接 — 阶梯实盘下单是下一阶段功能；在此期间模拟交易已禁用。</translation>
    </message>
    <message>
        <source>VAH</source>
        <translation>VAH</translation>
    </message>
    <message>
        <source>VPOC</source>
        <translation>VPOC</translation>
    </message>
    <message>
        <source>VAL</source>
        <translation>VAL</translation>
    </message>
    <message>
        <source>IB H</source>
        <translation>IB H</translation>
    </message>
    <message>
        <source>IB L</source>
        <translation>IB L</translation>
    </message>
    <message>
        <source>TPOC</source>
        <translation>TPOC</translation>
    </message>
    <message>
        <source>Malformed update manifest.</source>
        <translation>更新清单格式错误。</translation>
    </message>
    <message>
        <source>Update manifest missing version.</source>
        <translation>更新清单缺少版本号。</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>正在下载更新…</translation>
    </message>
    <message>
        <source>Couldn&apos;t create the download file.</source>
        <translation>无法创建下载文件。</translation>
    </message>
    <message>
        <source>Download failed: %1</source>
        <translation>下载失败: %1</translation>
    </message>
    <message>
        <source>Verifying…</source>
        <translation>正在验证…</translation>
    </message>
    <message>
        <source>Update verification failed (checksum mismatch). Nothing was installed.</source>
        <translation>更新验证失败 (校验和不匹配)。未安装任何内容。</translation>
    </message>
    <message>
        <source>Update signature could not be verified. Nothing was installed.</source>
        <translation>无法验证更新签名。未安装任何内容。</translation>
    </message>
    <message>
        <source>Restarting…</source>
        <translation>正在重启…</translation>
    </message>
    <message>
        <source>Installing the update…</source>
        <translation>正在安装更新…</translation>
    </message>
    <message>
        <source>I couldn&apos;t replace the app in place (%1).
The new version is open in Finder: drag Quorvane Ravoziv into Applications, then start it again.</source>
        <translation>无法原地替换应用 (%1)。
新版本已在 Finder 中打开: 将 Quorvane Ravoziv 拖入&quot;应用程序&quot;，然后重新启动。</translation>
    </message>
    <message>
        <source>I couldn&apos;t replace the app in place (%1).
The new version was downloaded to %2; install it from there, then start it again.</source>
        <translation>无法原地替换应用 (%1)。
新版本已下载到 %2；请从那里安装，然后重新启动。</translation>
    </message>
    <message>
        <source>Nothing has been sent, and nothing will be unless you press a send button below. If you send it, I get exactly the text in the box and nothing else: the error line, up to 14 stack frames, your app version and your operating system version. Not your log file, not your layout, not your positions, not your account, and not the memory dump — that stays on this machine.

I won&apos;t call it anonymous, because I can&apos;t promise that. The error line is written by whatever code failed, so it can carry a file path or the instrument that was on screen. That is why I show you the whole thing instead of describing it. Your Windows user name is replaced with &lt;user&gt; before anything leaves.</source>
        <translation>尚未发送任何内容，除非你按下面的发送按钮，否则不会发送。如果你发送，我收到的只有框中的文本，别无其他: 错误行、最多 14 个堆栈帧、你的应用版本和操作系统版本。不包括你的日志文件、布局、持仓、账户，也不包括内存转储 — 它们留在本机。

我不会称之为匿名，因为我无法保证。错误行由出错的代码写入，因此可能包含文件路径或屏幕上显示的品种。这就是为什么我向你展示全文而不是加以描述。在发送任何内容之前，你的 Windows 用户名会被替换为 &lt;user&gt;。</translation>
    </message>
    <message>
        <source>Exactly what gets sent:</source>
        <translation>确切发送的内容:</translation>
    </message>
    <message>
        <source>Either answer keeps the report on this machine — you can attach it to a bug report later from Help → Report a Bug. &quot;Always send&quot; turns the crash-report setting on so I stop asking; Settings → General turns it back off.</source>
        <translation>无论选择哪个，报告都会保留在本机 — 你可以稍后通过 帮助 → 报告错误 将其附加到错误报告中。&quot;始终发送&quot; 会开启崩溃报告设置，我便不再询问；在 设置 → 常规 中可将其关闭。</translation>
    </message>
    <message>
        <source>Don&apos;t Send</source>
        <translation>不发送</translation>
    </message>
    <message>
        <source>Send This Report</source>
        <translation>发送此报告</translation>
    </message>
    <message>
        <source>Send These Reports</source>
        <translation>发送这些报告</translation>
    </message>
    <message>
        <source>Always Send Crash Reports</source>
        <translation>始终发送崩溃报告</translation>
    </message>
    <message>
        <source>Live data stopped flowing — panels hold last real state.</source>
        <translation>实时数据已中断 — 面板保持最后的真实状态。</translation>
    </message>
    <message>
        <source>SHIP</source>
        <translation>飞船</translation>
    </message>
    <message>
        <source>ALERTS</source>
        <translation>预警</translation>
    </message>
    <message>
        <source>BRIEF</source>
        <translation>简报</translation>
    </message>
    <message>
        <source>ECON</source>
        <translation>经济</translation>
    </message>
    <message>
        <source>Study template exported</source>
        <translation>指标模板已导出</translation>
    </message>
    <message>
        <source>%1 — import it on any chart.</source>
        <translation>%1 — 可在任意图表上导入。</translation>
    </message>
    <message>
        <source>Couldn&apos;t read %1.</source>
        <translation>无法读取 %1。</translation>
    </message>
    <message>
        <source>Import failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <source>Import Study Template</source>
        <translation>导入指标模板</translation>
    </message>
    <message>
        <source>Replace this chart&apos;s studies with the ones in %1?</source>
        <translation>用 %1 中的指标替换此图表的指标?</translation>
    </message>
    <message>
        <source>Study template imported</source>
        <translation>指标模板已导入</translation>
    </message>
    <message>
        <source>Keyboard trading acts on the FOCUSED DOM ladder — click a ladder first.</source>
        <translation>键盘交易作用于当前焦点所在的 DOM 阶梯 — 请先点击一个阶梯。</translation>
    </message>
    <message>
        <source>Reserved Name</source>
        <translation>保留名称</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a built-in preset. Pick another name.</source>
        <translation>&quot;%1&quot; 是内置预设。请换一个名称。</translation>
    </message>
    <message>
        <source>Invalid Name</source>
        <translation>无效名称</translation>
    </message>
    <message>
        <source>Save Layout</source>
        <translation>保存布局</translation>
    </message>
    <message>
        <source>Layout name:</source>
        <translation>布局名称:</translation>
    </message>
    <message>
        <source>Overwrite Layout</source>
        <translation>覆盖布局</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists. Overwrite it with the current arrangement? This cannot be undone.</source>
        <translation>&quot;%1&quot; 已存在。用当前排列覆盖它吗? 此操作无法撤销。</translation>
    </message>
    <message>
        <source>OVERWRITE</source>
        <translation>覆盖</translation>
    </message>
    <message>
        <source>Manage Layouts</source>
        <translation>管理布局</translation>
    </message>
    <message>
        <source>No user-saved layouts yet. Use &quot;Save Layout As...&quot; to create one.</source>
        <translation>尚无用户保存的布局。请使用 &quot;布局另存为...&quot; 创建一个。</translation>
    </message>
    <message>
        <source>Pick a layout:</source>
        <translation>选择布局:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; — what would you like to do?</source>
        <translation>&quot;%1&quot; — 你想做什么?</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Rename Layout</source>
        <translation>重命名布局</translation>
    </message>
    <message>
        <source>New name for &quot;%1&quot;:</source>
        <translation>&quot;%1&quot; 的新名称:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists. Replace it? This cannot be undone.</source>
        <translation>&quot;%1&quot; 已存在。要替换吗? 此操作无法撤销。</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Delete saved layout &quot;%1&quot;?</source>
        <translation>删除已保存的布局 &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>No layout to assign</source>
        <translation>没有可分配的布局</translation>
    </message>
    <message>
        <source>Save this arrangement under My Layouts first, then assign it to a desk.</source>
        <translation>请先将此排列保存到 我的布局，再将其分配给工作台。</translation>
    </message>
    <message>
        <source>Desk %1 → %2</source>
        <translation>工作台 %1 → %2</translation>
    </message>
    <message>
        <source>Ctrl+%1 switches to it from anywhere.</source>
        <translation>在任何位置按 Ctrl+%1 即可切换到它。</translation>
    </message>
    <message>
        <source>Desk %1 is empty</source>
        <translation>工作台 %1 为空</translation>
    </message>
    <message>
        <source>Presets ▸ My Layouts ▸ Assign Current to Desk.</source>
        <translation>预设 ▸ 我的布局 ▸ 将当前布局分配给工作台。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; applied.</source>
        <translation>已应用 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source> %1 panel(s) moved into the main window because their monitor is not connected.</source>
        <translation> 由于显示器未连接，%1 个面板已移入主窗口。</translation>
    </message>
    <message>
        <source> %1 panel(s) could not be restored — reopen them and re-capture the layout.</source>
        <translation> %1 个面板无法恢复 — 请重新打开它们并重新捕获布局。</translation>
    </message>
    <message>
        <source> Re-capture the layout to make the current arrangement permanent.</source>
        <translation> 重新捕获布局以永久保存当前排列。</translation>
    </message>
    <message>
        <source>Wall layout</source>
        <translation>墙布局</translation>
    </message>
    <message>
        <source>Could not apply &quot;%1&quot;: %2</source>
        <translation>无法应用 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Capture Wall Layout</source>
        <translation>捕获墙布局</translation>
    </message>
    <message>
        <source>Layout name (e.g. TRADING / RESEARCH / REVIEW):</source>
        <translation>布局名称 (如 TRADING / RESEARCH / REVIEW):</translation>
    </message>
    <message>
        <source>Manage Wall Layouts</source>
        <translation>管理墙布局</translation>
    </message>
    <message>
        <source>No wall layouts yet. Use &quot;Capture Current Wall As...&quot; to create one.</source>
        <translation>尚无墙布局。请使用 &quot;捕获当前墙为...&quot; 创建一个。</translation>
    </message>
    <message>
        <source>Pick a wall layout:</source>
        <translation>选择墙布局:</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>重命名...</translation>
    </message>
    <message>
        <source>Rename Wall Layout</source>
        <translation>重命名墙布局</translation>
    </message>
    <message>
        <source>Delete wall layout &quot;%1&quot;?</source>
        <translation>删除墙布局 &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>GEX FLIP</source>
        <translation>GEX 翻转点</translation>
    </message>
    <message>
        <source>VOL TRG</source>
        <translation>波动触发位</translation>
    </message>
    <message>
        <source>EM+</source>
        <translation>EM+</translation>
    </message>
    <message>
        <source>EM−</source>
        <translation>EM−</translation>
    </message>
    <message>
        <source>VANNA</source>
        <translation>VANNA</translation>
    </message>
    <message>
        <source>CHARM</source>
        <translation>CHARM</translation>
    </message>
    <message>
        <source>No captures yet.
The chart is grabbed when a live trade closes — sim and replay closes are skipped.
%1 files a shot you took yourself.</source>
        <translation>暂无截图。
实盘交易平仓时会截取图表 — 模拟和回放的平仓会跳过。
%1 可归档你自己截取的图。</translation>
    </message>
    <message>
        <source>Net gamma flips sign</source>
        <translation>净 gamma 翻转符号</translation>
    </message>
    <message>
        <source>net γ flips</source>
        <translation>净 γ 翻转</translation>
    </message>
    <message>
        <source>Call wall migrates</source>
        <translation>看涨墙迁移</translation>
    </message>
    <message>
        <source>call wall moves</source>
        <translation>看涨墙移动</translation>
    </message>
    <message>
        <source>Put wall migrates</source>
        <translation>看跌墙迁移</translation>
    </message>
    <message>
        <source>put wall moves</source>
        <translation>看跌墙移动</translation>
    </message>
    <message>
        <source>Zero-gamma level migrates</source>
        <translation>零 gamma 水平迁移</translation>
    </message>
    <message>
        <source>zero γ moves</source>
        <translation>零 γ 移动</translation>
    </message>
    <message>
        <source>0DTE share of the book</source>
        <translation>0DTE 占盘口比例</translation>
    </message>
    <message>
        <source>crosses ↑</source>
        <translation>上穿 ↑</translation>
    </message>
    <message>
        <source>crosses ↓</source>
        <translation>下穿 ↓</translation>
    </message>
    <message>
        <source>this symbol</source>
        <translation>此品种</translation>
    </message>
    <message>
        <source>Fires when net dealer gamma on %1 changes sign — positive to negative or back.</source>
        <translation>当 %1 的交易商净 gamma 改变符号时触发 — 由正转负或由负转正。</translation>
    </message>
    <message>
        <source>zero-gamma level</source>
        <translation>零 gamma 水平</translation>
    </message>
    <message>
        <source>Fires when the %1 %2 moves at least %3 points from where it last was.</source>
        <translation>当 %1 的 %2 较上次位置移动至少 %3 点时触发。</translation>
    </message>
    <message>
        <source>Fires when the 0DTE share of the %1 book crosses %2 %3.</source>
        <translation>当 %1 盘口的 0DTE 占比 %2 穿越 %3 时触发。</translation>
    </message>
    <message>
        <source>downward</source>
        <translation>向下</translation>
    </message>
    <message>
        <source>upward</source>
        <translation>向上</translation>
    </message>
    <message>
        <source>

I only fire once the new reading has held across %1 consecutive gamma updates — one cycle of movement is usually the model breathing, not the book moving. The fired row carries the actual before and after figures.

If the gamma data is more than %2 minutes old I hold instead of firing: an alert about walls that are no longer being published is worse than no alert.</source>
        <translation>

只有当新读数在连续 %1 次 gamma 更新中保持时我才触发 — 单次变动通常只是模型的波动，而不是盘口在变。触发的行会记录实际的前后数值。

如果 gamma 数据已超过 %2 分钟，我会暂缓而不触发: 针对已不再发布的墙位的预警，比没有预警更糟。</translation>
    </message>
    <message>
        <source>dealer book</source>
        <translation>交易商盘口</translation>
    </message>
    <message>
        <source>last price</source>
        <translation>最新价</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>预警</translation>
    </message>
    <message>
        <source>AND</source>
        <translation>且</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>或</translation>
    </message>
    <message>
        <source>restart</source>
        <translation>重新开始</translation>
    </message>
    <message>
        <source>outside the overnight range</source>
        <translation>隔夜区间之外</translation>
    </message>
    <message>
        <source>regime unknown</source>
        <translation>行情状态未知</translation>
    </message>
    <message>
        <source>touched while in a trade</source>
        <translation>持仓期间触及</translation>
    </message>
    <message>
        <source>touches used</source>
        <translation>已用触及次数</translation>
    </message>
    <message>
        <source>in a trade</source>
        <translation>持仓中</translation>
    </message>
    <message>
        <source>price is through the level</source>
        <translation>价格已穿越该价位</translation>
    </message>
    <message>
        <source>waiting for a fresh approach</source>
        <translation>等待重新接近</translation>
    </message>
    <message>
        <source>price at the entry</source>
        <translation>价格位于入场位</translation>
    </message>
    <message>
        <source>the paper engine refused the order</source>
        <translation>模拟引擎拒绝了该订单</translation>
    </message>
    <message>
        <source>flat</source>
        <translation>空仓</translation>
    </message>
    <message>
        <source>target</source>
        <translation>目标</translation>
    </message>
    <message>
        <source>before %1</source>
        <translation>%1 之前</translation>
    </message>
    <message>
        <source>no new entries after %1</source>
        <translation>%1 之后不再新开仓</translation>
    </message>
    <message>
        <source>%1 gamma day</source>
        <translation>%1 gamma 日</translation>
    </message>
    <message>
        <source>daily stop (%1)</source>
        <translation>每日止损 (%1)</translation>
    </message>
    <message>
        <source>trade cap (%1)</source>
        <translation>交易次数上限 (%1)</translation>
    </message>
    <message>
        <source>%1  %2 %3 @ %4 → %5 · %6 · %7 pts (%8)</source>
        <translation>%1  %2 %3 @ %4 → %5 · %6 · %7 点 (%8)</translation>
    </message>
    <message>
        <source>%1  %2 %3 @ %4 · %5 · open</source>
        <translation>%1  %2 %3 @ %4 · %5 · 持仓中</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the gamma feed</source>
        <translation>无法连接 gamma 数据源</translation>
    </message>
    <message>
        <source>No per-expiry read for this symbol yet</source>
        <translation>此品种暂无按到期日的读数</translation>
    </message>
    <message>
        <source>SHARE</source>
        <translation>占比</translation>
    </message>
    <message>
        <source>FLIP</source>
        <translation>翻转</translation>
    </message>
    <message>
        <source>not enough trades — n=%1; I don&apos;t quote an edge under %2</source>
        <translation>交易不足 — n=%1；低于 %2 时我不报出优势</translation>
    </message>
    <message>
        <source>%1% won</source>
        <translation>胜 %1%</translation>
    </message>
    <message>
        <source>win rate —</source>
        <translation>胜率 —</translation>
    </message>
    <message>
        <source>live fills</source>
        <translation>实盘成交</translation>
    </message>
    <message>
        <source>paper only</source>
        <translation>仅模拟盘</translation>
    </message>
    <message>
        <source>includes simulated (paper)</source>
        <translation>含模拟成交 (模拟盘)</translation>
    </message>
    <message>
        <source>%1 per trade · %2 · n=%3 · %4</source>
        <translation>每笔 %1 · %2 · n=%3 · %4</translation>
    </message>
    <message>
        <source>STP</source>
        <translation>止损</translation>
    </message>
    <message>
        <source>STP LMT</source>
        <translation>止损限价</translation>
    </message>
    <message>
        <source>REJECTED</source>
        <translation>已拒绝</translation>
    </message>
    <message>
        <source>PENDING NEW</source>
        <translation>待新建</translation>
    </message>
    <message>
        <source>PENDING CXL</source>
        <translation>待撤单</translation>
    </message>
    <message>
        <source>PENDING MOD</source>
        <translation>待改单</translation>
    </message>
    <message>
        <source>Lift</source>
        <translation>主动买</translation>
    </message>
    <message>
        <source>Hit</source>
        <translation>主动卖</translation>
    </message>
    <message>
        <source>1 symbol</source>
        <translation>1 个品种</translation>
    </message>
    <message>
        <source> — sign in for futures, crypto streams free</source>
        <translation> — 期货需登录，加密货币免费推送</translation>
    </message>
    <message>
        <source>   |   Quotes STALE — %1</source>
        <translation>   |   报价过期 — %1</translation>
    </message>
    <message>
        <source>3R target on confirmed breakout.</source>
        <translation>确认突破后 3R 目标。</translation>
    </message>
    <message>
        <source>Tight 1R scalp at level.</source>
        <translation>在价位处的紧凑 1R 剥头皮。</translation>
    </message>
    <message>
        <source>no answer to the modify after %1s</source>
        <translation>改单 %1 秒后仍无响应</translation>
    </message>
    <message>
        <source>the modify was refused (no reason given)</source>
        <translation>改单被拒绝 (未给出原因)</translation>
    </message>
    <message>
        <source>T+%1s</source>
        <translation>T+%1s</translation>
    </message>
    <message>
        <source>EMPLOY UNC</source>
        <translation>就业不确定性</translation>
    </message>
    <message>
        <source>SENTIMENT</source>
        <translation>情绪</translation>
    </message>
    <message>
        <source>SAVING</source>
        <translation>储蓄</translation>
    </message>
    <message>
        <source>VS TREND</source>
        <translation>相对趋势</translation>
    </message>
    <message>
        <source>MFG</source>
        <translation>制造业</translation>
    </message>
    <message>
        <source>MINING</source>
        <translation>采矿业</translation>
    </message>
    <message>
        <source>OPENINGS</source>
        <translation>职位空缺</translation>
    </message>
    <message>
        <source>HIRES</source>
        <translation>招聘</translation>
    </message>
    <message>
        <source>QUITS</source>
        <translation>主动离职</translation>
    </message>
    <message>
        <source>LAYOFFS</source>
        <translation>裁员</translation>
    </message>
    <message>
        <source>M1</source>
        <translation>M1</translation>
    </message>
    <message>
        <source>VELOCITY</source>
        <translation>流通速度</translation>
    </message>
    <message>
        <source>THIS MONTH</source>
        <translation>本月</translation>
    </message>
    <message>
        <source>DIFFUSION</source>
        <translation>扩散指数</translation>
    </message>
    <message>
        <source>ALTMAN Z</source>
        <translation>Altman Z</translation>
    </message>
    <message>
        <source>ACCRUALS</source>
        <translation>应计项目</translation>
    </message>
    <message>
        <source>SHARES YoY</source>
        <translation>股数 同比</translation>
    </message>
    <message>
        <source>FINANCING</source>
        <translation>融资</translation>
    </message>
    <message>
        <source>HOME PRICES</source>
        <translation>房价</translation>
    </message>
    <message>
        <source>SUPPLY</source>
        <translation>供应</translation>
    </message>
    <message>
        <source>Awaiting DTCC credit SDR…</source>
        <translation>等待 DTCC 信用 SDR…</translation>
    </message>
    <message>
        <source>NONMKT</source>
        <translation>非市场</translation>
    </message>
    <message>
        <source>HIGH STRESS</source>
        <translation>高压力</translation>
    </message>
    <message>
        <source>NORMAL</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Equity Val</source>
        <translation>股票估值</translation>
    </message>
    <message>
        <source>Funding</source>
        <translation>融资</translation>
    </message>
    <message>
        <source>Safe Assets</source>
        <translation>避险资产</translation>
    </message>
    <message>
        <source>Awaiting stress index…</source>
        <translation>等待压力指数…</translation>
    </message>
    <message>
        <source>FED BALANCE SHEET</source>
        <translation>美联储资产负债表</translation>
    </message>
    <message>
        <source>TREASURY ACCOUNT (TGA)</source>
        <translation>财政部账户 (TGA)</translation>
    </message>
    <message>
        <source>Awaiting regulatory feed…</source>
        <translation>等待监管数据…</translation>
    </message>
    <message>
        <source>Str Buy</source>
        <translation>强力买入</translation>
    </message>
    <message>
        <source>Str Sell</source>
        <translation>强力卖出</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>上调</translation>
    </message>
    <message>
        <source>Downgrade</source>
        <translation>下调</translation>
    </message>
    <message>
        <source>Initiated</source>
        <translation>首次覆盖</translation>
    </message>
    <message>
        <source>Reiterated</source>
        <translation>重申</translation>
    </message>
    <message>
        <source>Suspended</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Director</source>
        <translation>董事</translation>
    </message>
    <message>
        <source>Officer</source>
        <translation>高管</translation>
    </message>
    <message>
        <source>10% Owner</source>
        <translation>10% 持股人</translation>
    </message>
    <message>
        <source>Exercise</source>
        <translation>行权</translation>
    </message>
    <message>
        <source>Grant</source>
        <translation>授予</translation>
    </message>
    <message>
        <source>Gift</source>
        <translation>赠与</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>TOP HOLDINGS BY MANAGER</source>
        <translation>按管理人的主要持仓</translation>
    </message>
    <message>
        <source>BIGGEST POSITION CHANGES THIS QUARTER</source>
        <translation>本季度最大持仓变动</translation>
    </message>
    <message>
        <source>MOST CONCENTRATED — SHARE OF THE MANAGER&apos;S BOOK</source>
        <translation>最集中 — 占管理人组合的比例</translation>
    </message>
    <message>
        <source>POSITIONS OPENED THIS QUARTER</source>
        <translation>本季度新建仓位</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>被动</translation>
    </message>
    <message>
        <source>Active MF</source>
        <translation>主动型基金</translation>
    </message>
    <message>
        <source>Sov/Pension</source>
        <translation>主权/养老金</translation>
    </message>
    <message>
        <source>The filings wire is unreachable — it retries on its own; the rest of your desk keeps working.</source>
        <translation>申报数据源无法连接 — 会自动重试；工作台其余部分照常运行。</translation>
    </message>
    <message>
        <source>Ticker</source>
        <translation>代码</translation>
    </message>
    <message>
        <source>Filing</source>
        <translation>申报</translation>
    </message>
    <message>
        <source>No corporate actions today</source>
        <translation>今日无公司行动</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the earnings feed</source>
        <translation>无法连接财报数据源</translation>
    </message>
    <message>
        <source>EPS</source>
        <translation>EPS</translation>
    </message>
    <message>
        <source>REV</source>
        <translation>营收</translation>
    </message>
    <message>
        <source>Awaiting FDA action data…</source>
        <translation>等待 FDA 审批数据…</translation>
    </message>
    <message>
        <source>No active halts</source>
        <translation>无停牌</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>评分</translation>
    </message>
    <message>
        <source>Why — every component, printed</source>
        <translation>原因 — 列出每个组成部分</translation>
    </message>
    <message>
        <source>No filings in window</source>
        <translation>时间窗口内无申报</translation>
    </message>
    <message>
        <source>Awaiting scanner data…</source>
        <translation>等待扫描器数据…</translation>
    </message>
    <message>
        <source>52W Hi</source>
        <translation>52周高</translation>
    </message>
    <message>
        <source>52W Lo</source>
        <translation>52周低</translation>
    </message>
    <message>
        <source>Unusual</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>Gainer</source>
        <translation>上涨</translation>
    </message>
    <message>
        <source>Loser</source>
        <translation>下跌</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>HIT  %1  [%2]</source>
        <translation>命中  %1  [%2]</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach the clinical-trials feed</source>
        <translation>无法连接临床试验数据源</translation>
    </message>
    <message>
        <source>M%1 earthquake</source>
        <translation>M%1 地震</translation>
    </message>
    <message>
        <source>major seismic event</source>
        <translation>重大地震事件</translation>
    </message>
    <message>
        <source>%1 · cat %2</source>
        <translation>%1 · %2 级</translation>
    </message>
    <message>
        <source>Storm</source>
        <translation>风暴</translation>
    </message>
    <message>
        <source>energy infra risk</source>
        <translation>能源设施风险</translation>
    </message>
    <message>
        <source>equity index move</source>
        <translation>股指波动</translation>
    </message>
    <message>
        <source>duration repricing</source>
        <translation>久期重定价</translation>
    </message>
    <message>
        <source>FLIGHTS</source>
        <translation>航班</translation>
    </message>
    <message>
        <source>BUOYS</source>
        <translation>浮标</translation>
    </message>
    <message>
        <source>STORM RPTS</source>
        <translation>风暴报告</translation>
    </message>
    <message>
        <source>METAR</source>
        <translation>METAR</translation>
    </message>
    <message>
        <source>RIVER GAUGES</source>
        <translation>河流水位站</translation>
    </message>
    <message>
        <source>TIDE STN</source>
        <translation>潮位站</translation>
    </message>
    <message>
        <source>NASA EONET</source>
        <translation>NASA EONET</translation>
    </message>
    <message>
        <source>TSUNAMI</source>
        <translation>海啸</translation>
    </message>
    <message>
        <source>POWER PLANTS</source>
        <translation>发电厂</translation>
    </message>
    <message>
        <source>DROUGHT</source>
        <translation>干旱</translation>
    </message>
    <message>
        <source>WX ALERTS</source>
        <translation>气象警报</translation>
    </message>
    <message>
        <source>PIPELINES</source>
        <translation>管道</translation>
    </message>
    <message>
        <source>SUBSEA CABLES</source>
        <translation>海底电缆</translation>
    </message>
    <message>
        <source>ADMIN-1</source>
        <translation>一级行政区</translation>
    </message>
    <message>
        <source>RIVERS</source>
        <translation>河流</translation>
    </message>
    <message>
        <source>CITIES</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>click → load %1</source>
        <translation>点击 → 加载 %1</translation>
    </message>
    <message>
        <source>semiconductor fab</source>
        <translation>半导体晶圆厂</translation>
    </message>
    <message>
        <source>refinery</source>
        <translation>炼油厂</translation>
    </message>
    <message>
        <source>LNG terminal</source>
        <translation>LNG 接收站</translation>
    </message>
    <message>
        <source>live seismic</source>
        <translation>实时地震</translation>
    </message>
    <message>
        <source>Volcano</source>
        <translation>火山</translation>
    </message>
    <message>
        <source>eruption watch</source>
        <translation>喷发监测</translation>
    </message>
    <message>
        <source>alert: %1</source>
        <translation>警报: %1</translation>
    </message>
    <message>
        <source>OPEN · closes %1</source>
        <translation>开市 · %1 收市</translation>
    </message>
    <message>
        <source>closed · opens %1</source>
        <translation>休市 · %1 开市</translation>
    </message>
    <message>
        <source>%1 kn</source>
        <translation>%1 kn</translation>
    </message>
    <message>
        <source>hdg %1</source>
        <translation>航向 %1</translation>
    </message>
    <message>
        <source>Vessel</source>
        <translation>船只</translation>
    </message>
    <message>
        <source>SANCTIONED · %1</source>
        <translation>受制裁 · %1</translation>
    </message>
    <message>
        <source>%1 — %2 sanctioned</source>
        <translation>%1 — %2 受制裁</translation>
    </message>
    <message>
        <source>e.g. %1</source>
        <translation>例如 %1</translation>
    </message>
    <message>
        <source>closes %1</source>
        <translation>%1 收市</translation>
    </message>
    <message>
        <source>opens %1</source>
        <translation>%1 开市</translation>
    </message>
    <message>
        <source>REL</source>
        <translation>相对</translation>
    </message>
    <message>
        <source>R%</source>
        <translation>R%</translation>
    </message>
    <message>
        <source>Newswire</source>
        <translation>新闻快讯</translation>
    </message>
    <message>
        <source>CONTANGO</source>
        <translation>升水</translation>
    </message>
    <message>
        <source>BACKWARDATION</source>
        <translation>贴水</translation>
    </message>
    <message>
        <source>dispersion</source>
        <translation>离散度</translation>
    </message>
    <message>
        <source>COMPARE: waiting for %1</source>
        <translation>对比: 等待 %1</translation>
    </message>
    <message>
        <source>COMPARE %1: no shared bars in view</source>
        <translation>对比 %1: 视图内无共同K线</translation>
    </message>
    <message>
        <source>%1 SPREAD</source>
        <translation>%1 价差</translation>
    </message>
    <message>
        <source>waiting for %1</source>
        <translation>等待 %1</translation>
    </message>
    <message>
        <source>no shared bars in view</source>
        <translation>视图内无共同K线</translation>
    </message>
    <message>
        <source>Edit Level Price</source>
        <translation>编辑价位价格</translation>
    </message>
    <message>
        <source>Price:</source>
        <translation>价格:</translation>
    </message>
    <message>
        <source>Chart Note</source>
        <translation>图表备注</translation>
    </message>
    <message>
        <source>Note text:</source>
        <translation>备注内容:</translation>
    </message>
    <message>
        <source>Fib Ratios</source>
        <translation>斐波那契比率</translation>
    </message>
    <message>
        <source>Ratios in percent, comma separated:</source>
        <translation>比率 (百分比，逗号分隔):</translation>
    </message>
    <message>
        <source>PRIOR</source>
        <translation>前值</translation>
    </message>
    <message>
        <source>ACT</source>
        <translation>实际</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>1 bar</source>
        <translation>1 根K线</translation>
    </message>
    <message>
        <source>R:R</source>
        <translation>R:R</translation>
    </message>
    <message>
        <source>fetching %1...</source>
        <translation>正在获取 %1...</translation>
    </message>
    <message>
        <source>error: %1</source>
        <translation>错误: %1</translation>
    </message>
    <message>
        <source>%1 parse error</source>
        <translation>%1 解析错误</translation>
    </message>
    <message>
        <source>%1 strikes (%2)</source>
        <translation>%1 个行权价 (%2)</translation>
    </message>
    <message>
        <source>%1 chain empty</source>
        <translation>%1 期权链为空</translation>
    </message>
    <message>
        <source>awaiting options chain</source>
        <translation>等待期权链</translation>
    </message>
    <message>
        <source>awaiting price</source>
        <translation>等待价格</translation>
    </message>
    <message>
        <source>chain not aligned</source>
        <translation>期权链未对齐</translation>
    </message>
    <message>
        <source>BE %1</source>
        <translation>盈亏平衡 %1</translation>
    </message>
    <message>
        <source>DR %1</source>
        <translation>净支出 %1</translation>
    </message>
    <message>
        <source>CR %1</source>
        <translation>净收入 %1</translation>
    </message>
    <message>
        <source>vega %1% pk  %2DTE</source>
        <translation>vega %1% 峰值  %2DTE</translation>
    </message>
    <message>
        <source>delta %1  %2DTE</source>
        <translation>delta %1  %2DTE</translation>
    </message>
    <message>
        <source>flat delta</source>
        <translation>delta 中性</translation>
    </message>
    <message>
        <source>flat vega</source>
        <translation>vega 中性</translation>
    </message>
    <message>
        <source>awaiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>TGT %1  +%2  %3R</source>
        <translation>目标 %1  +%2  %3R</translation>
    </message>
    <message>
        <source>ENTRY %1</source>
        <translation>入场 %1</translation>
    </message>
    <message>
        <source>STOP %1  -%2  1.0R</source>
        <translation>止损 %1  -%2  1.0R</translation>
    </message>
    <message>
        <source>DLT</source>
        <translation>Delta</translation>
    </message>
    <message>
        <source>O</source>
        <translation>O</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Overnight High</source>
        <translation>隔夜高点</translation>
    </message>
    <message>
        <source>Overnight Low</source>
        <translation>隔夜低点</translation>
    </message>
    <message>
        <source>IB High</source>
        <translation>IB 高点</translation>
    </message>
    <message>
        <source>IB Low</source>
        <translation>IB 低点</translation>
    </message>
    <message>
        <source>London High</source>
        <translation>伦敦高点</translation>
    </message>
    <message>
        <source>London Mid</source>
        <translation>伦敦中点</translation>
    </message>
    <message>
        <source>London Open</source>
        <translation>伦敦开盘</translation>
    </message>
    <message>
        <source>London Low</source>
        <translation>伦敦低点</translation>
    </message>
    <message>
        <source>Asian High</source>
        <translation>亚洲高点</translation>
    </message>
    <message>
        <source>Asian Mid</source>
        <translation>亚洲中点</translation>
    </message>
    <message>
        <source>Asian Low</source>
        <translation>亚洲低点</translation>
    </message>
    <message>
        <source>MidNight</source>
        <translation>午夜</translation>
    </message>
    <message>
        <source>Pixel-exact PNG on the clipboard. Paste it anywhere.</source>
        <translation>像素级精确的 PNG 已复制到剪贴板。可粘贴到任何地方。</translation>
    </message>
    <message>
        <source>Alert moved to %1</source>
        <translation>预警已移至 %1</translation>
    </message>
    <message>
        <source>Still armed — drag it again to adjust.</source>
        <translation>仍处于启用状态 — 再次拖动可调整。</translation>
    </message>
    <message>
        <source>Alert at %1 disarmed</source>
        <translation>%1 处的预警已停用</translation>
    </message>
    <message>
        <source>Still in the Alerts panel — re-arm it there.</source>
        <translation>仍在预警面板中 — 可在那里重新启用。</translation>
    </message>
    <message>
        <source>HL2</source>
        <translation>HL2</translation>
    </message>
    <message>
        <source>HLC3</source>
        <translation>HLC3</translation>
    </message>
    <message>
        <source>OHLC4</source>
        <translation>OHLC4</translation>
    </message>
    <message>
        <source>BuyVol</source>
        <translation>买量</translation>
    </message>
    <message>
        <source>SellVol</source>
        <translation>卖量</translation>
    </message>
    <message>
        <source>roll %1Z</source>
        <translation>换日 %1Z</translation>
    </message>
    <message>
        <source>%1 %2 derived</source>
        <translation>%1 %2 推导</translation>
    </message>
    <message>
        <source>(this study)</source>
        <translation>(本指标)</translation>
    </message>
    <message>
        <source>Custom timeframe</source>
        <translation>自定义周期</translation>
    </message>
    <message>
        <source>Minutes per bar:</source>
        <translation>每根K线分钟数:</translation>
    </message>
    <message>
        <source>Range bars</source>
        <translation>区间K线</translation>
    </message>
    <message>
        <source>Bar range (price points):</source>
        <translation>K线区间 (价格点数):</translation>
    </message>
    <message>
        <source>Tick Bars</source>
        <translation>Tick K线</translation>
    </message>
    <message>
        <source>%1 tick</source>
        <translation>%1 跳</translation>
    </message>
    <message>
        <source>Tick…</source>
        <translation>Tick…</translation>
    </message>
    <message>
        <source>Second Bars</source>
        <translation>秒K线</translation>
    </message>
    <message>
        <source>Seconds…</source>
        <translation>秒…</translation>
    </message>
    <message>
        <source>Renko</source>
        <translation>Renko</translation>
    </message>
    <message>
        <source>Brick %1</source>
        <translation>砖块 %1</translation>
    </message>
    <message>
        <source>Renko…</source>
        <translation>Renko…</translation>
    </message>
    <message>
        <source>Box %1 (rev 3)</source>
        <translation>格 %1 (反转 3)</translation>
    </message>
    <message>
        <source>Tick bars</source>
        <translation>Tick K线</translation>
    </message>
    <message>
        <source>Trades per bar:</source>
        <translation>每根K线成交笔数:</translation>
    </message>
    <message>
        <source>Second bars</source>
        <translation>秒K线</translation>
    </message>
    <message>
        <source>Seconds per bar:</source>
        <translation>每根K线秒数:</translation>
    </message>
    <message>
        <source>Renko bricks</source>
        <translation>Renko 砖块</translation>
    </message>
    <message>
        <source>Brick size (price points):</source>
        <translation>砖块大小 (价格点数):</translation>
    </message>
    <message>
        <source>Point &amp; Figure</source>
        <translation>点&amp;数图</translation>
    </message>
    <message>
        <source>Box size (price points):</source>
        <translation>格子大小 (价格点数):</translation>
    </message>
    <message>
        <source>Reversal (boxes):</source>
        <translation>反转 (格数):</translation>
    </message>
    <message>
        <source>Date (YYYY-MM-DD):</source>
        <translation>日期 (YYYY-MM-DD):</translation>
    </message>
    <message>
        <source>Use YYYY-MM-DD.</source>
        <translation>请使用 YYYY-MM-DD 格式。</translation>
    </message>
    <message>
        <source>Candles</source>
        <translation>K线</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线形</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>面积</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>基准线</translation>
    </message>
    <message>
        <source>Heikin-Ashi</source>
        <translation>平均K线</translation>
    </message>
    <message>
        <source>Candles (HA color)</source>
        <translation>K线 (平均K线配色)</translation>
    </message>
    <message>
        <source>Climax Bodies</source>
        <translation>高潮实体</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>经典</translation>
    </message>
    <message>
        <source>Monochrome</source>
        <translation>单色</translation>
    </message>
    <message>
        <source>CRT Phosphor</source>
        <translation>CRT 荧光</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>紫罗兰</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>Logarithmic</source>
        <translation>对数</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>百分比</translation>
    </message>
    <message>
        <source>Indexed</source>
        <translation>指数化</translation>
    </message>
    <message>
        <source>Save Style Preset</source>
        <translation>保存样式预设</translation>
    </message>
    <message>
        <source>FDAX FOOTPRINT</source>
        <translation>FDAX 足迹图</translation>
    </message>
    <message>
        <source>MAG7 FOOTPRINT</source>
        <translation>MAG7 足迹图</translation>
    </message>
    <message>
        <source>BID %1 · %2%</source>
        <translation>买价 %1 · %2%</translation>
    </message>
    <message>
        <source>%1% · ASK %2</source>
        <translation>%1% · 卖价 %2</translation>
    </message>
    <message>
        <source>No bracket (raw order)</source>
        <translation>无括号单 (原始订单)</translation>
    </message>
    <message>
        <source>Simple bracket · TP 8t / SL 8t</source>
        <translation>简单括号单 · TP 8t / SL 8t</translation>
    </message>
    <message>
        <source>1 contract · TP 25t / SL 15t</source>
        <translation>1 手 · TP 25t / SL 15t</translation>
    </message>
    <message>
        <source>Scalp 2t (stop 15t)</source>
        <translation>剥头皮 2t (止损 15t)</translation>
    </message>
    <message>
        <source>Scalp 4t (stop 15t)</source>
        <translation>剥头皮 4t (止损 15t)</translation>
    </message>
    <message>
        <source>Scalp 8t (stop 15t)</source>
        <translation>剥头皮 8t (止损 15t)</translation>
    </message>
    <message>
        <source>Scalp 12t (stop 15t)</source>
        <translation>剥头皮 12t (止损 15t)</translation>
    </message>
    <message>
        <source>2 contracts · T1 25t / T2 50t · SL 15t</source>
        <translation>2 手 · T1 25t / T2 50t · SL 15t</translation>
    </message>
    <message>
        <source>2 targets · break-even stop</source>
        <translation>2 个目标 · 保本止损</translation>
    </message>
    <message>
        <source>2 targets · common stop</source>
        <translation>2 个目标 · 共同止损</translation>
    </message>
    <message>
        <source>BUY %1</source>
        <translation>买入 %1</translation>
    </message>
    <message>
        <source>SELL %1</source>
        <translation>卖出 %1</translation>
    </message>
    <message>
        <source>1 BAR</source>
        <translation>1 根K线</translation>
    </message>
    <message>
        <source>in value</source>
        <translation>价值区内</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>GARCH(1,1)</source>
        <translation>GARCH(1,1)</translation>
    </message>
    <message>
        <source>EWMA</source>
        <translation>EWMA</translation>
    </message>
    <message>
        <source>Forecast Cone: </source>
        <translation>预测锥: </translation>
    </message>
    <message>
        <source>GARCH</source>
        <translation>GARCH</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Reward ratio</source>
        <translation>回报比</translation>
    </message>
    <message>
        <source>R:R LONG</source>
        <translation>R:R 多头</translation>
    </message>
    <message>
        <source>R:R SHORT</source>
        <translation>R:R 空头</translation>
    </message>
    <message>
        <source>Show Delta</source>
        <translation>显示 Delta</translation>
    </message>
    <message>
        <source>Show Vega</source>
        <translation>显示 Vega</translation>
    </message>
    <message>
        <source>Structure</source>
        <translation>结构</translation>
    </message>
    <message>
        <source>Payoff: </source>
        <translation>收益图: </translation>
    </message>
    <message>
        <source>Delta Cone: </source>
        <translation>Delta 锥: </translation>
    </message>
    <message>
        <source>Vega Cone: </source>
        <translation>Vega 锥: </translation>
    </message>
    <message>
        <source>HTF MA</source>
        <translation>高周期 MA</translation>
    </message>
    <message>
        <source>Higher Timeframe (x chart bars)</source>
        <translation>高周期 (x 根图表K线)</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>SMA</source>
        <translation>SMA</translation>
    </message>
    <message>
        <source>EMA</source>
        <translation>EMA</translation>
    </message>
    <message>
        <source>HTF EMA</source>
        <translation>高周期 EMA</translation>
    </message>
    <message>
        <source>HTF SMA</source>
        <translation>高周期 SMA</translation>
    </message>
    <message>
        <source>Study MA</source>
        <translation>指标 MA</translation>
    </message>
    <message>
        <source>Source Study</source>
        <translation>来源指标</translation>
    </message>
    <message>
        <source>Source Line #</source>
        <translation>来源线 #</translation>
    </message>
    <message>
        <source>pick a source study</source>
        <translation>选择来源指标</translation>
    </message>
    <message>
        <source>not enough bars loaded to build a higher timeframe</source>
        <translation>已加载的K线不足以构建高周期</translation>
    </message>
    <message>
        <source>the higher timeframe has to be at least 2 chart bars wide</source>
        <translation>高周期至少需要 2 根图表K线宽</translation>
    </message>
    <message>
        <source>these bars have no fixed time interval, so there is no higher timeframe to build from them</source>
        <translation>这些K线没有固定的时间间隔，因此无法由此构建高周期</translation>
    </message>
    <message>
        <source>Reset Each Session</source>
        <translation>每个时段重置</translation>
    </message>
    <message>
        <source>Day Boundary (UTC hr, -1 = auto)</source>
        <translation>日界 (UTC 小时，-1 = 自动)</translation>
    </message>
    <message>
        <source>CVD (session)</source>
        <translation>CVD (时段)</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>快线</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>慢线</translation>
    </message>
    <message>
        <source>%K Period</source>
        <translation>%K 周期</translation>
    </message>
    <message>
        <source>%D Period</source>
        <translation>%D 周期</translation>
    </message>
    <message>
        <source>Prior Day H/L/C + Open</source>
        <translation>前日 H/L/C + 开盘</translation>
    </message>
    <message>
        <source>London Session (03:00-09:30 ET)</source>
        <translation>伦敦时段 (03:00-09:30 ET)</translation>
    </message>
    <message>
        <source>Asian Session (18:00-03:00 ET)</source>
        <translation>亚洲时段 (18:00-03:00 ET)</translation>
    </message>
    <message>
        <source>Midnight Open (00:00 ET)</source>
        <translation>午夜开盘 (00:00 ET)</translation>
    </message>
    <message>
        <source>Overnight H/L (session start-09:30 ET)</source>
        <translation>隔夜 H/L (时段开始-09:30 ET)</translation>
    </message>
    <message>
        <source>Initial Balance H/L (09:30-10:30 ET)</source>
        <translation>初始平衡 H/L (09:30-10:30 ET)</translation>
    </message>
    <message>
        <source>Session Lvls</source>
        <translation>时段价位</translation>
    </message>
    <message>
        <source>Pivot Bars (k)</source>
        <translation>枢轴K线数 (k)</translation>
    </message>
    <message>
        <source>Merge Distance (% of price)</source>
        <translation>合并距离 (价格的 %)</translation>
    </message>
    <message>
        <source>Max Zones Drawn</source>
        <translation>最多绘制区域数</translation>
    </message>
    <message>
        <source>S/R Zones</source>
        <translation>S/R 区域</translation>
    </message>
    <message>
        <source>a study cannot read itself</source>
        <translation>指标不能读取自身</translation>
    </message>
    <message>
        <source>this study&apos;s sources lead back to itself - pick a different source</source>
        <translation>此指标的来源最终指向自身 - 请选择其他来源</translation>
    </message>
    <message>
        <source>the study it reads is stuck in a loop, so there is nothing to read</source>
        <translation>所读取的指标陷入循环，因此没有可读取的内容</translation>
    </message>
    <message>
        <source>the study it reads has nothing to compute</source>
        <translation>所读取的指标没有可计算的内容</translation>
    </message>
    <message>
        <source>Swings</source>
        <translation>摆动点</translation>
    </message>
    <message>
        <source>ATR Period</source>
        <translation>ATR 周期</translation>
    </message>
    <message>
        <source>Multiplier</source>
        <translation>乘数</translation>
    </message>
    <message>
        <source>AF Step</source>
        <translation>AF 步长</translation>
    </message>
    <message>
        <source>AF Max</source>
        <translation>AF 最大值</translation>
    </message>
    <message>
        <source>ORVIX Base Lookback</source>
        <translation>ORVIX 基准回看</translation>
    </message>
    <message>
        <source>Auto-Optimizer Spread %</source>
        <translation>自动优化范围 %</translation>
    </message>
    <message>
        <source>ORVIX Adaptive (timeframe scaling)</source>
        <translation>ORVIX 自适应 (周期缩放)</translation>
    </message>
    <message>
        <source>Enable Auto-Optimizer</source>
        <translation>启用自动优化</translation>
    </message>
    <message>
        <source>Std Dev</source>
        <translation>标准差</translation>
    </message>
    <message>
        <source>EMA Period</source>
        <translation>EMA 周期</translation>
    </message>
    <message>
        <source>VWAP Bands</source>
        <translation>VWAP 通道</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>正在启动…</translation>
    </message>
    <message>
        <source>Compiler found.</source>
        <translation>已找到编译器。</translation>
    </message>
    <message>
        <source>Compiler still not found.</source>
        <translation>仍未找到编译器。</translation>
    </message>
    <message>
        <source>I couldn&apos;t answer that just now.</source>
        <translation>我刚才无法回答这个问题。</translation>
    </message>
    <message>
        <source>I couldn&apos;t answer that just now (%1).</source>
        <translation>我刚才无法回答这个问题 (%1)。</translation>
    </message>
    <message>
        <source>The ship&apos;s brain isn&apos;t loaded yet.</source>
        <translation>飞船大脑尚未加载。</translation>
    </message>
    <message>
        <source>The ship&apos;s brain isn&apos;t loaded, so I can only answer questions about a known panel or concept right now. (%1)</source>
        <translation>飞船大脑尚未加载，所以我现在只能回答关于已知面板或概念的问题。(%1)</translation>
    </message>
    <message>
        <source>Ask me for a read on an instrument, about a panel, or to open something. Try: “how&apos;s ES looking”, “what is a footprint”, or “open the GEX panel”.</source>
        <translation>可以问我某个品种的看法、某个面板的用法，或让我打开某样东西。试试: “ES 走势如何”、“什么是足迹图”，或 “打开 GEX 面板”。</translation>
    </message>
    <message>
        <source>Reset every setting on the %1 tab to its factory value? Other tabs are untouched.</source>
        <translation>将 %1 标签页的所有设置恢复为出厂值？其他标签页不受影响。</translation>
    </message>
    <message>
        <source>Could not write %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>Write to %1 failed: %2</source>
        <translation>写入 %1 失败: %2</translation>
    </message>
    <message>
        <source>Could not read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>Not a chart-theme JSON file: %1</source>
        <translation>不是图表主题 JSON 文件: %1</translation>
    </message>
    <message>
        <source>larger than 1 MiB</source>
        <translation>大于 1 MiB</translation>
    </message>
    <message>
        <source>The constant low background hum (the engine-room ambience). Lower this slider to soften it, or uncheck the box to silence it. Takes effect immediately.</source>
        <translation>持续的低沉背景嗡鸣 (机舱环境音)。调低滑块可使其柔和，取消勾选则静音。立即生效。</translation>
    </message>
    <message>
        <source>Restore my last layout</source>
        <translation>恢复我上次的布局</translation>
    </message>
    <message>
        <source>Which desk the terminal opens on. A fixed layout means every launch starts from the same arrangement — panels you move during a session stay moved until you close, they just don&apos;t carry into the next launch. Pick &quot;%1&quot; to land on exactly what you had open, the way it worked before. Your saved layout is never deleted either way; Window ▸ Restore Previous Workspace brings back the arrangement a fixed desk replaced.</source>
        <translation>终端以哪个工作台打开。固定布局意味着每次启动都从相同的排列开始 — 会话中移动的面板在关闭前保持原位，只是不会带到下次启动。选择 &quot;%1&quot; 可完全回到你上次打开的状态，与以前的方式相同。无论哪种方式，你保存的布局都不会被删除；窗口 ▸ 恢复上一个工作区 可找回被固定工作台替换的排列。</translation>
    </message>
    <message>
        <source>Listening on &quot;%1&quot;.</source>
        <translation>正在监听 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>Dead-man: %1 — %2.</source>
        <translation>死人开关: %1 — %2。</translation>
    </message>
    <message>
        <source>released</source>
        <translation>已松开</translation>
    </message>
    <message>
        <source>No dead-man pad mapped — order pads stay inert until one is.</source>
        <translation>未映射死人开关打击垫 — 映射之前下单打击垫不会生效。</translation>
    </message>
    <message>
        <source>%1  (default)</source>
        <translation>%1  (默认)</translation>
    </message>
    <message>
        <source>Export Study Template</source>
        <translation>导出指标模板</translation>
    </message>
    <message>
        <source>This chart has no studies on it yet.</source>
        <translation>此图表尚无指标。</translation>
    </message>
    <message>
        <source>Deck</source>
        <translation>控制台</translation>
    </message>
    <message>
        <source>Dead-man released — %1</source>
        <translation>死人开关已松开 — %1</translation>
    </message>
    <message>
        <source>Keyboard tip — &quot;%1&quot; is %2</source>
        <translation>键盘提示 — &quot;%1&quot; 是 %2</translation>
    </message>
    <message>
        <source>reloading the deck&apos;s settings</source>
        <translation>正在重新加载控制台设置</translation>
    </message>
    <message>
        <source>deck reloaded</source>
        <translation>控制台已重新加载</translation>
    </message>
    <message>
        <source>MIDI input switched off</source>
        <translation>MIDI 输入已关闭</translation>
    </message>
    <message>
        <source>switching input device</source>
        <translation>正在切换输入设备</translation>
    </message>
    <message>
        <source>terminal shutting down</source>
        <translation>终端正在关闭</translation>
    </message>
    <message>
        <source>bindings cleared</source>
        <translation>绑定已清除</translation>
    </message>
    <message>
        <source>dead-man pad unmapped</source>
        <translation>已取消死人开关打击垫映射</translation>
    </message>
    <message>
        <source>the dead-man has to be a pad that sends notes. That control sends a value, and a value can stay up on its own — a dead-man that can be left held is not a dead-man. Map it to a command instead.</source>
        <translation>死人开关必须是发送音符的打击垫。该控件发送的是数值，而数值可能自行保持 — 可以一直保持按下的死人开关就不是死人开关。请改为把它映射到某个命令。</translation>
    </message>
    <message>
        <source>learning a new pad</source>
        <translation>正在学习新打击垫</translation>
    </message>
    <message>
        <source>input overflow — press the pad again</source>
        <translation>输入溢出 — 请再按一次打击垫</translation>
    </message>
    <message>
        <source>held past the %1s ceiling — press it again</source>
        <translation>按住超过 %1 秒上限 — 请再按一次</translation>
    </message>
    <message>
        <source>hardware cannot arm the terminal — ARM stays a deliberate click on the ladder</source>
        <translation>硬件无法启用终端 — ARM 始终需要在阶梯上刻意点击</translation>
    </message>
    <message>
        <source>no dead-man pad is mapped — a trade pad only sends while the dead-man is held</source>
        <translation>未映射死人开关打击垫 — 交易打击垫仅在按住死人开关时发送</translation>
    </message>
    <message>
        <source>hold the dead-man pad to send trade commands</source>
        <translation>按住死人开关打击垫以发送交易命令</translation>
    </message>
    <message>
        <source>the terminal is not the active window — trade pads only send while you are on it</source>
        <translation>终端不是活动窗口 — 交易打击垫仅在你使用终端时发送</translation>
    </message>
    <message>
        <source>the deck is not wired to the terminal&apos;s ARM gate — nothing was sent</source>
        <translation>控制台未连接到终端的 ARM 闸门 — 未发送任何内容</translation>
    </message>
    <message>
        <source>the terminal&apos;s ARM gate refused it</source>
        <translation>终端的 ARM 闸门拒绝了该操作</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a command in this build</source>
        <translation>&quot;%1&quot; 不是此版本中的命令</translation>
    </message>
    <message>
        <source>Nothing said yet this session.

Status-line messages and toasts land here as they happen, so a flash you missed is still findable.</source>
        <translation>本次会话尚无消息。

状态栏消息和弹窗通知会在出现时记录到这里，错过的提示也能找到。</translation>
    </message>
    <message>
        <source>FUTURES DEPTH</source>
        <translation>期货深度</translation>
    </message>
    <message>
        <source>LIVE · DIRECT</source>
        <translation>实时 · 直连</translation>
    </message>
    <message>
        <source>CRYPTO BOOKS</source>
        <translation>加密货币盘口</translation>
    </message>
    <message>
        <source>Crypto depth and prints stream live over the venue&apos;s own streaming feed.</source>
        <translation>加密货币深度和成交通过交易所自己的流式数据实时推送。</translation>
    </message>
    <message>
        <source>DELAYED ESTIMATES</source>
        <translation>延迟估算</translation>
    </message>
    <message>
        <source>The options chain is polled roughly once a minute, and every gamma surface derives from those snapshots - which is why they are labelled &apos;Delayed est.&apos; on the glass. Good enough to trade levels off; not an execution-grade options feed, and it never pretends to be.</source>
        <translation>期权链大约每分钟轮询一次，所有 gamma 曲面都由这些快照推导 - 因此屏幕上标注为 &apos;Delayed est.&apos;。足以依据价位交易；但它不是执行级别的期权数据源，也从不假装是。</translation>
    </message>
    <message>
        <source>EQUITIES · MACRO PANELS</source>
        <translation>股票 · 宏观面板</translation>
    </message>
    <message>
        <source>CACHED REST</source>
        <translation>缓存 REST</translation>
    </message>
    <message>
        <source>Screeners, calendars, indices and the macro panels refresh on per-panel clocks from thirty seconds to a few minutes. Each panel&apos;s header shows exactly how old its data is.</source>
        <translation>筛选器、日历、指数和宏观面板按各自的周期刷新，从三十秒到几分钟不等。每个面板的标题都会准确显示其数据的时效。</translation>
    </message>
    <message>
        <source>Waiting for your browser…</source>
        <translation>正在等待浏览器…</translation>
    </message>
    <message>
        <source>BREACHED</source>
        <translation>已突破</translation>
    </message>
    <message>
        <source>DAILY LIMIT</source>
        <translation>每日限额</translation>
    </message>
    <message>
        <source>ENTRIES UNLOCK</source>
        <translation>开仓解锁</translation>
    </message>
    <message>
        <source>FLATTEN EVERYTHING</source>
        <translation>全部平仓</translation>
    </message>
    <message>
        <source>CONTINUE VIEW-ONLY</source>
        <translation>继续仅查看</translation>
    </message>
    <message>
        <source>ADJUST LIMIT</source>
        <translation>调整限额</translation>
    </message>
    <message>
        <source>18:00 ET · new session</source>
        <translation>18:00 ET · 新时段</translation>
    </message>
    <message>
        <source>Sign-in failed: %1 — try again.</source>
        <translation>登录失败: %1 — 请重试。</translation>
    </message>
    <message>
        <source>Unpin %1</source>
        <translation>取消固定 %1</translation>
    </message>
    <message>
        <source>Swing Trader</source>
        <translation>波段交易者</translation>
    </message>
    <message>
        <source>Options Trader</source>
        <translation>期权交易者</translation>
    </message>
    <message>
        <source>Macro Research</source>
        <translation>宏观研究</translation>
    </message>
    <message>
        <source>Quant</source>
        <translation>量化</translation>
    </message>
    <message>
        <source>%1 panel(s) moved into the main window because their monitor is not connected.</source>
        <translation>由于所在显示器未连接，%1 个面板已移至主窗口。</translation>
    </message>
    <message>
        <source>%1 panel(s) could not be restored — reopen them and re-capture the layout.</source>
        <translation>%1 个面板无法恢复 — 请重新打开它们并重新捕获布局。</translation>
    </message>
    <message>
        <source>Re-capture the layout to make the current arrangement permanent.</source>
        <translation>重新捕获布局以永久保存当前排列。</translation>
    </message>
    <message>
        <source>Ship voice — branded pre-rendered clips (neural fallback for off-vocab lines)</source>
        <translation>飞船语音 — 品牌预录片段 (词表外的语句用神经网络后备)</translation>
    </message>
    <message>
        <source>Neural voice FAILED (%1) — callouts fall back to Windows SAPI</source>
        <translation>神经网络语音失败 (%1) — 播报改用 Windows SAPI</translation>
    </message>
    <message>
        <source>Neural — sherpa-onnx + en_US-libritts (helper process, in-mixer EQ)</source>
        <translation>神经网络 — sherpa-onnx + en_US-libritts (辅助进程，混音器内 EQ)</translation>
    </message>
    <message>
        <source>Custom/test voice</source>
        <translation>自定义/测试语音</translation>
    </message>
    <message>
        <source>Windows SAPI (forced; starts on first callout)</source>
        <translation>Windows SAPI (强制；首次播报时启动)</translation>
    </message>
    <message>
        <source>Neural — sherpa-onnx + en_US-libritts (forced; starts on first callout)</source>
        <translation>神经网络 — sherpa-onnx + en_US-libritts (强制；首次播报时启动)</translation>
    </message>
    <message>
        <source>Neural (forced) but unavailable: %1</source>
        <translation>神经网络 (强制) 但不可用: %1</translation>
    </message>
    <message>
        <source>Ship voice — branded pre-rendered clips (starts on first callout; neural fallback %1)</source>
        <translation>飞船语音 — 品牌预录片段 (首次播报时启动；神经网络后备 %1)</translation>
    </message>
    <message>
        <source>unavailable: %1</source>
        <translation>不可用: %1</translation>
    </message>
    <message>
        <source>d MMM</source>
        <translation>MMMd日</translation>
    </message>
    <message>
        <source>Downloading %1 — SHA-256 verified before install.</source>
        <translation>正在下载 %1 — 安装前会校验 SHA-256。</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>更新失败</translation>
    </message>
    <message>
        <source>This is a required update.</source>
        <translation>这是必需的更新。</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message>
        <source>the previous build</source>
        <translation>上一个版本</translation>
    </message>
    <message>
        <source>Roll back</source>
        <translation>回滚</translation>
    </message>
    <message>
        <source>Go back to %1 and restart now?

Your layout and journal are untouched. You can update again whenever you want.</source>
        <translation>回退到 %1 并立即重启?

你的布局和日志不受影响。你可以随时再次更新。</translation>
    </message>
    <message>
        <source>Roll back failed</source>
        <translation>回滚失败</translation>
    </message>
    <message>
        <source>Couldn&apos;t roll back.</source>
        <translation>无法回滚。</translation>
    </message>
    <message>
        <source>See the changelog for what changed.</source>
        <translation>更改内容请参阅更新日志。</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>已是最新</translation>
    </message>
    <message>
        <source>You&apos;re on the latest version (%1).</source>
        <translation>你使用的是最新版本 (%1)。</translation>
    </message>
    <message>
        <source>Update check failed</source>
        <translation>检查更新失败</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates.

%1</source>
        <translation>无法检查更新。

%1</translation>
    </message>
    <message>
        <source>CAL LOADING  %1</source>
        <translation>日历加载中  %1</translation>
    </message>
    <message>
        <source>%1 HIGH</source>
        <translation>%1 高</translation>
    </message>
    <message>
        <source>vs PDC</source>
        <translation>vs 前收盘</translation>
    </message>
    <message>
        <source>PDH</source>
        <translation>PDH</translation>
    </message>
    <message>
        <source>dist</source>
        <translation>距离</translation>
    </message>
    <message>
        <source>PDL</source>
        <translation>PDL</translation>
    </message>
    <message>
        <source>O/N Vx</source>
        <translation>隔夜 Vx</translation>
    </message>
    <message>
        <source>PDL / LAST / PDH</source>
        <translation>PDL / 最新 / PDH</translation>
    </message>
    <message>
        <source>%1 dead level — cleanup</source>
        <translation>%1 个失效价位 — 清理</translation>
    </message>
    <message>
        <source>%1 dead levels — cleanup</source>
        <translation>%1 个失效价位 — 清理</translation>
    </message>
    <message>
        <source>morning packet · sessions roll 00Z · O/N = 00Z-%1, Vx vs prior days&apos; SAME ELAPSED window · calendar times = typical ET slots · journal stats exclude %2</source>
        <translation>晨间简报包 · 时段于 00Z 切换 · 隔夜 = 00Z-%1，Vx 对比前几日相同已过时段 · 日历时间 = 典型 ET 时段 · 日志统计不含 %2</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Accent</source>
        <translation>强调色</translation>
    </message>
    <message>
        <source>Up body</source>
        <translation>阳线实体</translation>
    </message>
    <message>
        <source>Up border</source>
        <translation>阳线边框</translation>
    </message>
    <message>
        <source>Down body</source>
        <translation>阴线实体</translation>
    </message>
    <message>
        <source>Down border</source>
        <translation>阴线边框</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Axis spine</source>
        <translation>坐标轴线</translation>
    </message>
    <message>
        <source>Panel</source>
        <translation>面板</translation>
    </message>
    <message>
        <source>Text secondary</source>
        <translation>次要文本</translation>
    </message>
    <message>
        <source>Text muted</source>
        <translation>弱化文本</translation>
    </message>
    <message>
        <source>Text dimmed</source>
        <translation>暗淡文本</translation>
    </message>
    <message>
        <source>Border strong</source>
        <translation>强调边框</translation>
    </message>
    <message>
        <source>HA up fill</source>
        <translation>HA 阳线填充</translation>
    </message>
    <message>
        <source>HA up wick</source>
        <translation>HA 阳线影线</translation>
    </message>
    <message>
        <source>HA down fill</source>
        <translation>HA 阴线填充</translation>
    </message>
    <message>
        <source>HA down wick</source>
        <translation>HA 阴线影线</translation>
    </message>
    <message>
        <source>Climax tier %1</source>
        <translation>高潮等级 %1</translation>
    </message>
    <message>
        <source>Bubble buy fill</source>
        <translation>气泡买入填充</translation>
    </message>
    <message>
        <source>Bubble buy rim</source>
        <translation>气泡买入边缘</translation>
    </message>
    <message>
        <source>Bubble sell fill</source>
        <translation>气泡卖出填充</translation>
    </message>
    <message>
        <source>Bubble sell rim</source>
        <translation>气泡卖出边缘</translation>
    </message>
    <message>
        <source>Heat stop %1</source>
        <translation>热力图色阶 %1</translation>
    </message>
    <message>
        <source>Heat ref line</source>
        <translation>热力图参考线</translation>
    </message>
    <message>
        <source>Chart theme — %1</source>
        <translation>图表主题 — %1</translation>
    </message>
    <message>
        <source>top level is not an object</source>
        <translation>顶层不是对象</translation>
    </message>
    <message>
        <source>Missing/kind mismatch — expected quorvane.chart-theme</source>
        <translation>kind 缺失或不匹配 — 应为 quorvane.chart-theme</translation>
    </message>
    <message>
        <source>This theme uses schema %1 — made by a newer Quorvane. Update the terminal to import it.</source>
        <translation>此主题使用架构 %1 — 由较新版本的 Quorvane 创建。请更新终端后再导入。</translation>
    </message>
    <message>
        <source>A color value failed to parse (expected #AARRGGBB)</source>
        <translation>无法解析颜色值 (应为 #AARRGGBB)</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>Use Global Theme</source>
        <translation>使用全局主题</translation>
    </message>
    <message>
        <source>Spread Pane (A-B)</source>
        <translation>价差窗格 (A-B)</translation>
    </message>
    <message>
        <source>Magnet to O/H/L/C</source>
        <translation>吸附到 O/H/L/C</translation>
    </message>
    <message>
        <source>Area Fill</source>
        <translation>区域填充</translation>
    </message>
    <message>
        <source>Hide Trend Panel</source>
        <translation>隐藏趋势面板</translation>
    </message>
    <message>
        <source>Invert Scale</source>
        <translation>反转刻度</translation>
    </message>
    <message>
        <source>Lock Price Scale</source>
        <translation>锁定价格刻度</translation>
    </message>
    <message>
        <source>Extend Right (ray)</source>
        <translation>向右延伸 (射线)</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>1 px</source>
        <translation>1 px</translation>
    </message>
    <message>
        <source>2 px</source>
        <translation>2 px</translation>
    </message>
    <message>
        <source>3 px</source>
        <translation>3 px</translation>
    </message>
    <message>
        <source>4 px</source>
        <translation>4 px</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>Dashed</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>House Default</source>
        <translation>内置默认</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>no journaled fills</source>
        <translation>日志中无成交</translation>
    </message>
    <message>
        <source>includes simulated</source>
        <translation>含模拟成交</translation>
    </message>
    <message>
        <source>simulated only</source>
        <translation>仅模拟成交</translation>
    </message>
    <message>
        <source>mixed live + imported</source>
        <translation>实盘 + 导入混合</translation>
    </message>
    <message>
        <source>includes imported history</source>
        <translation>含导入历史</translation>
    </message>
    <message>
        <source>rng %1</source>
        <translation>区间 %1</translation>
    </message>
    <message>
        <source>an alert firing</source>
        <translation>预警触发</translation>
    </message>
    <message>
        <source>Port %1 isn&apos;t one I&apos;ll bind. Pick something between %2 and %3.</source>
        <translation>我不会绑定端口 %1。请选择 %2 到 %3 之间的端口。</translation>
    </message>
    <message>
        <source>I couldn&apos;t open 127.0.0.1:%1 — %2. Something else is probably on that port; pick another one.</source>
        <translation>无法打开 127.0.0.1:%1 — %2。该端口可能已被其他程序占用；请换一个。</translation>
    </message>
    <message>
        <source>Serving read-only JSON on %1 — %2 feeds, %3 requests answered. Any program of any account on this machine can read it.</source>
        <translation>正在 %1 上提供只读 JSON — %2 个数据源，已响应 %3 个请求。本机任何账户的任何程序都能读取。</translation>
    </message>
    <message>
        <source>Off. Nothing is listening.</source>
        <translation>已关闭。没有在监听。</translation>
    </message>
    <message>
        <source>Depth Profile (right gutter)</source>
        <translation>深度剖面 (右侧边栏)</translation>
    </message>
    <message>
        <source>Gamma Levels overlay</source>
        <translation>Gamma 价位叠加</translation>
    </message>
    <message>
        <source>Volume Buckets</source>
        <translation>成交量分组</translation>
    </message>
    <message>
        <source>Tape (last trades)</source>
        <translation>成交明细 (最新成交)</translation>
    </message>
    <message>
        <source>Reconstructed tape (beta)</source>
        <translation>重建成交明细 (测试版)</translation>
    </message>
    <message>
        <source>Cumulative depth (Σ from inside)</source>
        <translation>累积深度 (由内向外 Σ)</translation>
    </message>
    <message>
        <source>Top 20% of resting sizes</source>
        <translation>挂单量前 20%</translation>
    </message>
    <message>
        <source>Top 15%</source>
        <translation>前 15%</translation>
    </message>
    <message>
        <source>Top 10% (default)</source>
        <translation>前 10% (默认)</translation>
    </message>
    <message>
        <source>Top 5%</source>
        <translation>前 5%</translation>
    </message>
    <message>
        <source>Phosphor etch</source>
        <translation>荧光蚀刻</translation>
    </message>
    <message>
        <source>Blocks (reference)</source>
        <translation>方块 (参考)</translation>
    </message>
    <message>
        <source>Comet streaks</source>
        <translation>彗星拖尾</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>Left panel (bordered)</source>
        <translation>左侧面板 (带边框)</translation>
    </message>
    <message>
        <source>Top strip</source>
        <translation>顶部条</translation>
    </message>
    <message>
        <source>Bottom strip</source>
        <translation>底部条</translation>
    </message>
    <message>
        <source>Native (1 tick)</source>
        <translation>原生 (1 tick)</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 分钟</translation>
    </message>
    <message>
        <source>Renko, 1 point bricks</source>
        <translation>Renko，1 点砖块</translation>
    </message>
    <message>
        <source>Tape-paced fade (trades, not seconds)</source>
        <translation>按成交节奏淡出 (按成交笔数，而非秒)</translation>
    </message>
    <message>
        <source>Keep price centered (chip: CENTER)</source>
        <translation>价格保持居中 (标签: 中心)</translation>
    </message>
    <message>
        <source>GPU render (beta)</source>
        <translation>GPU 渲染 (测试版)</translation>
    </message>
    <message>
        <source>GPU (this ladder)</source>
        <translation>GPU (此阶梯)</translation>
    </message>
    <message>
        <source>CPU raster — GL init previously failed here</source>
        <translation>CPU 光栅 — 此前在此处 GL 初始化失败</translation>
    </message>
    <message>
        <source>CPU raster — GPU available (enable above)</source>
        <translation>CPU 光栅 — GPU 可用 (在上方启用)</translation>
    </message>
    <message>
        <source>Render: %1</source>
        <translation>渲染: %1</translation>
    </message>
    <message>
        <source>Whole session</source>
        <translation>整个时段</translation>
    </message>
    <message>
        <source>NONE CLOSED</source>
        <translation>无平仓</translation>
    </message>
    <message>
        <source>WAITING</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>NO LOSSES</source>
        <translation>无亏损</translation>
    </message>
    <message>
        <source>* net is gross</source>
        <translation>* 净额即毛额</translation>
    </message>
    <message>
        <source>* fees estimated</source>
        <translation>* 费用为估算</translation>
    </message>
    <message>
        <source>Find clusters</source>
        <translation>查找聚集</translation>
    </message>
    <message>
        <source>Minimum cell size (buy + sell contracts):</source>
        <translation>最小单元格量 (买 + 卖合约数):</translation>
    </message>
    <message>
        <source>Minimum imbalance (N:1, one side vs the other; 1 = size only):</source>
        <translation>最小失衡 (N:1，一侧对另一侧；1 = 仅看数量):</translation>
    </message>
    <message>
        <source>Big clusters (&gt;= 100)</source>
        <translation>大聚集 (&gt;= 100)</translation>
    </message>
    <message>
        <source>Strong imbalance (&gt;= 3:1)</source>
        <translation>强失衡 (&gt;= 3:1)</translation>
    </message>
    <message>
        <source>Big + imbalanced (&gt;= 100, 3:1)</source>
        <translation>大 + 失衡 (&gt;= 100，3:1)</translation>
    </message>
    <message>
        <source>Bid × Ask (sell | buy)</source>
        <translation>Bid × Ask (卖 | 买)</translation>
    </message>
    <message>
        <source>Delta (buy − sell)</source>
        <translation>Delta (买 − 卖)</translation>
    </message>
    <message>
        <source>Total (buy + sell)</source>
        <translation>合计 (买 + 卖)</translation>
    </message>
    <message>
        <source>Imbalance marks — %1</source>
        <translation>失衡标记 — %1</translation>
    </message>
    <message>
        <source>Light a cell when one side is at least N times the opposite diagonal (N:1):</source>
        <translation>当一侧至少为对角另一侧的 N 倍时点亮单元格 (N:1):</translation>
    </message>
    <message>
        <source>...and only when that side traded at least this many contracts (0 = no size floor):</source>
        <translation>...且仅当该侧成交至少达到此合约数时 (0 = 无数量下限):</translation>
    </message>
    <message>
        <source>Off (per session)</source>
        <translation>关 (按时段)</translation>
    </message>
    <message>
        <source>Merge 2 days</source>
        <translation>合并 2 天</translation>
    </message>
    <message>
        <source>Merge 3 days</source>
        <translation>合并 3 天</translation>
    </message>
    <message>
        <source>Merge 5 days</source>
        <translation>合并 5 天</translation>
    </message>
    <message>
        <source>^ ABOVE  vol %1 (%2%)  POC %3</source>
        <translation>^ 上方  量 %1 (%2%)  POC %3</translation>
    </message>
    <message>
        <source>v BELOW  vol %1 (%2%)  POC %3</source>
        <translation>v 下方  量 %1 (%2%)  POC %3</translation>
    </message>
    <message>
        <source>inc</source>
        <translation>注册地</translation>
    </message>
    <message>
        <source>hq</source>
        <translation>总部</translation>
    </message>
    <message>
        <source>was</source>
        <translation>曾用名</translation>
    </message>
    <message>
        <source>AMD</source>
        <translation>AMD</translation>
    </message>
    <message>
        <source>Gross margin</source>
        <translation>毛利率</translation>
    </message>
    <message>
        <source>Operating margin</source>
        <translation>营业利润率</translation>
    </message>
    <message>
        <source>Net margin</source>
        <translation>净利率</translation>
    </message>
    <message>
        <source>Free cash flow</source>
        <translation>自由现金流</translation>
    </message>
    <message>
        <source>All filers</source>
        <translation>全部申报人</translation>
    </message>
    <message>
        <source>no filter — the whole universe, sorted</source>
        <translation>无筛选 — 全部标的，已排序</translation>
    </message>
    <message>
        <source>AT PIVOT</source>
        <translation>位于枢轴</translation>
    </message>
    <message>
        <source>ABOVE PIVOT</source>
        <translation>枢轴上方</translation>
    </message>
    <message>
        <source>BELOW PIVOT</source>
        <translation>枢轴下方</translation>
    </message>
    <message>
        <source>%1 · %2 · spot %3 · pivot %4 · prior H %5 / L %6 / C %7 · %8</source>
        <translation>%1 · %2 · 现货 %3 · 枢轴 %4 · 前期 H %5 / L %6 / C %7 · %8</translation>
    </message>
    <message>
        <source>latest</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>UNIT</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>FQ</source>
        <translation>财季</translation>
    </message>
    <message>
        <source>Deribit answered, but no live option book came back
(nothing to read yet)</source>
        <translation>Deribit 已响应，但未返回实时期权簿
(暂无可读数据)</translation>
    </message>
    <message>
        <source>Deribit unreachable from this machine
(BYOD — works on a venue-reachable network)</source>
        <translation>本机无法访问 Deribit
(BYOD — 在可访问交易所的网络上可用)</translation>
    </message>
    <message>
        <source>IV TERM</source>
        <translation>IV 期限结构</translation>
    </message>
    <message>
        <source>Deribit options · ATM IV in %, on each expiry&apos;s own forward</source>
        <translation>Deribit 期权 · ATM IV (%)，基于各到期日自身的远期</translation>
    </message>
    <message>
        <source>%1 expiries unread</source>
        <translation>%1 个到期日未读取</translation>
    </message>
    <message>
        <source>That&apos;s a web address, not a sign-in code. Copy the whole http://127.0.0.1… address the browser ended on — or paste the code itself.</source>
        <translation>这是网址，不是登录码。请复制浏览器最终停留的完整 http://127.0.0.1… 地址 — 或直接粘贴登录码本身。</translation>
    </message>
    <message>
        <source>That address carries no sign-in code — copy the FULL address from the browser&apos;s address bar, everything after the ? included.</source>
        <translation>该地址不包含登录码 — 请从浏览器地址栏复制完整地址，包括 ? 之后的所有内容。</translation>
    </message>
    <message>
        <source>That doesn&apos;t look like a sign-in code. Paste the whole code, exactly as issued — it has two dots in it.</source>
        <translation>这看起来不像登录码。请按原样粘贴完整的登录码 — 其中包含两个点。</translation>
    </message>
    <message>
        <source>I can&apos;t read that code — it looks incomplete or altered. Paste it exactly as issued.</source>
        <translation>无法读取该登录码 — 它似乎不完整或已被修改。请按原样粘贴。</translation>
    </message>
    <message>
        <source>That code has expired — sign-in codes only live about 15 minutes. Start the browser sign-in again, or ask me for a fresh one.</source>
        <translation>该登录码已过期 — 登录码有效期仅约 15 分钟。请重新开始浏览器登录，或向我索取新的登录码。</translation>
    </message>
    <message>
        <source>Couldn&apos;t open a local sign-in port.</source>
        <translation>无法打开本地登录端口。</translation>
    </message>
    <message>
        <source>Sign-in timed out. Try again.</source>
        <translation>登录超时。请重试。</translation>
    </message>
    <message>
        <source>LINK UP</source>
        <translation>链路正常</translation>
    </message>
    <message>
        <source>HEALTHY</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>RTT</source>
        <translation>RTT</translation>
    </message>
    <message>
        <source>Index Marquee</source>
        <translation>指数跑马灯</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近</translation>
    </message>
    <message>
        <source>DD</source>
        <translation>回撤</translation>
    </message>
    <message>
        <source>Auto desk</source>
        <translation>自动工作台</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>second</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>CONNECTING</source>
        <translation>正在连接</translation>
    </message>
    <message>
        <source>STREAMING — %1</source>
        <translation>实时接收中 — %1</translation>
    </message>
    <message>
        <source>LAST ERROR: %1</source>
        <translation>最近错误: %1</translation>
    </message>
    <message>
        <source>RECONNECTING %1</source>
        <translation>正在重新连接 %1</translation>
    </message>
    <message>
        <source>Cannot save: at least one symbol required</source>
        <translation>无法保存: 至少需要一个品种</translation>
    </message>
    <message>
        <source>Cannot save: FIX host + port are required</source>
        <translation>无法保存: 需要 FIX 主机 + 端口</translation>
    </message>
    <message>
        <source>Contract ID must be numeric — leave blank to auto-resolve a listed stock</source>
        <translation>合约 ID 必须为数字 — 留空可自动解析上市股票</translation>
    </message>
    <message>
        <source>Cannot save: missing required field (system / user / password / order URL)</source>
        <translation>无法保存: 缺少必填字段 (系统 / 用户 / 密码 / 订单 URL)</translation>
    </message>
    <message>
        <source>Cannot save: invalid timezone &quot;%1&quot; — use an IANA name like %2</source>
        <translation>无法保存: 无效时区 &quot;%1&quot; — 请使用 IANA 名称，如 %2</translation>
    </message>
    <message>
        <source>Username required</source>
        <translation>需要用户名</translation>
    </message>
    <message>
        <source>At least one symbol required</source>
        <translation>至少需要一个品种</translation>
    </message>
    <message>
        <source>Ready — press Save to authenticate + stream depth.</source>
        <translation>就绪 — 按“保存”进行认证并接收深度数据。</translation>
    </message>
    <message>
        <source>Public feed — press Save to connect (no credentials).</source>
        <translation>公共数据源 — 按“保存”连接 (无需凭据)。</translation>
    </message>
    <message>
        <source>API key + secret required</source>
        <translation>需要 API Key + Secret</translation>
    </message>
    <message>
        <source>OKX requires a passphrase</source>
        <translation>OKX 需要密码短语</translation>
    </message>
    <message>
        <source>Ready — Save stores the secret in your OS keychain and connects (testnet/demo by default).</source>
        <translation>就绪 — “保存”会将密钥存入系统钥匙串并连接 (默认测试网/模拟)。</translation>
    </message>
    <message>
        <source>Port must be 1024-65535</source>
        <translation>端口必须在 1024-65535 之间</translation>
    </message>
    <message>
        <source>Generate a token first</source>
        <translation>请先生成令牌</translation>
    </message>
    <message>
        <source>Ready — Save starts the loopback server; then start the EA.</source>
        <translation>就绪 — “保存”会启动回环服务器；然后启动 EA。</translation>
    </message>
    <message>
        <source>Personal Access Token required</source>
        <translation>需要 Personal Access Token</translation>
    </message>
    <message>
        <source>Ready — Save stores the token in your OS keychain and connects (practice by default).</source>
        <translation>就绪 — “保存”会将令牌存入系统钥匙串并连接 (默认模拟账户)。</translation>
    </message>
    <message>
        <source>Ready — Save stores the keys in your OS keychain and connects (paper by default).</source>
        <translation>就绪 — “保存”会将密钥存入系统钥匙串并连接 (默认模拟盘)。</translation>
    </message>
    <message>
        <source>FIX config invalid — host + port are required</source>
        <translation>FIX 配置无效 — 需要主机 + 端口</translation>
    </message>
    <message>
        <source>FIX config structurally valid. Press Save to apply + reconnect.</source>
        <translation>FIX 配置结构有效。按“保存”应用 + 重新连接。</translation>
    </message>
    <message>
        <source>Login + password required</source>
        <translation>需要登录名 + 密码</translation>
    </message>
    <message>
        <source>Ready — Save stores your password in the OS keychain and signs in to stream the options chain.</source>
        <translation>就绪 — “保存”会将密码存入系统钥匙串并登录以接收期权链数据。</translation>
    </message>
    <message>
        <source>Missing required field (system / user / password / order URL)</source>
        <translation>缺少必填字段 (系统 / 用户 / 密码 / 订单 URL)</translation>
    </message>
    <message>
        <source>Config structurally valid. Press Save to apply + reconnect.</source>
        <translation>配置结构有效。按“保存”应用 + 重新连接。</translation>
    </message>
    <message>
        <source>Gateway URL invalid</source>
        <translation>网关 URL 无效</translation>
    </message>
    <message>
        <source>TESTING…</source>
        <translation>测试中…</translation>
    </message>
    <message>
        <source>Gateway session live — Connect streams %1 depth into the DOM.</source>
        <translation>网关会话已连通 — “连接”会将 %1 深度数据推送到 DOM。</translation>
    </message>
    <message>
        <source>Gateway is running but not signed in — finish the browser login, then retry.</source>
        <translation>网关正在运行但未登录 — 请完成浏览器登录后重试。</translation>
    </message>
    <message>
        <source>Gateway not running — start your local gateway, sign in, then retry.</source>
        <translation>网关未运行 — 请启动本地网关并登录，然后重试。</translation>
    </message>
    <message>
        <source>No response from the gateway — check the URL and port.</source>
        <translation>网关无响应 — 请检查 URL 和端口。</translation>
    </message>
    <message>
        <source>Gateway probe failed — %1</source>
        <translation>网关探测失败 — %1</translation>
    </message>
    <message>
        <source>%1 %2 at %3 is %4% away from the last trade (%5).

Send it anyway?</source>
        <translation>%3 的 %1 %2 距最新成交价 (%5) %4%。

仍要发送吗?</translation>
    </message>
    <message>
        <source>%1 %2 for %3 is %4x your median entry clip on this symbol (%5).

Send it anyway?</source>
        <translation>%3 的 %1 %2 是你在该品种上入场数量中位数 (%5) 的 %4 倍。

仍要发送吗?</translation>
    </message>
    <message>
        <source>The paper book takes no stop-limit orders — send a stop or a limit</source>
        <translation>模拟账簿不接受止损限价单 — 请发送止损单或限价单</translation>
    </message>
    <message>
        <source>Paper book</source>
        <translation>模拟账簿</translation>
    </message>
    <message>
        <source>Option legs take no take-profit or stop-loss — %1 was not placed</source>
        <translation>期权腿不支持止盈或止损 — %1 未下单</translation>
    </message>
    <message>
        <source>The options book refused %1</source>
        <translation>期权账簿拒绝了 %1</translation>
    </message>
    <message>
        <source>Options leg</source>
        <translation>期权腿</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>成交</translation>
    </message>
    <message>
        <source>Paper fill</source>
        <translation>模拟成交</translation>
    </message>
    <message>
        <source>Stop-out</source>
        <translation>止损出局</translation>
    </message>
    <message>
        <source>Paper stop-out</source>
        <translation>模拟止损出局</translation>
    </message>
    <message>
        <source>Open the order ticket to use the count.</source>
        <translation>打开下单窗口以使用该计数。</translation>
    </message>
    <message>
        <source>Setters — push JSON, fire data_refreshed</source>
        <translation>Setter — 推送 JSON，触发 data_refreshed</translation>
    </message>
    <message>
        <source>Getters — pull JSON / status strings</source>
        <translation>Getter — 拉取 JSON / 状态字符串</translation>
    </message>
    <message>
        <source>Bools — read engine flags</source>
        <translation>Bool — 读取引擎标志</translation>
    </message>
    <message>
        <source>Actions — fire-and-forget side effects</source>
        <translation>动作 — 即发即弃的副作用</translation>
    </message>
    <message>
        <source>Misc — hand-ported (not macro-shaped)</source>
        <translation>其他 — 手工移植 (非宏形式)</translation>
    </message>
    <message>
        <source>GREY</source>
        <translation>灰色</translation>
    </message>
    <message>
        <source>Aggregate Greeks</source>
        <translation>汇总希腊值</translation>
    </message>
    <message>
        <source>Anchored VWAP</source>
        <translation>锚定 VWAP</translation>
    </message>
    <message>
        <source>Bracket Templates</source>
        <translation>括号单模板</translation>
    </message>
    <message>
        <source>Correlation Network</source>
        <translation>相关性网络</translation>
    </message>
    <message>
        <source>Currency Strength</source>
        <translation>货币强弱</translation>
    </message>
    <message>
        <source>Drawdown Waterfall</source>
        <translation>回撤瀑布图</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Kalman Hedge</source>
        <translation>卡尔曼对冲</translation>
    </message>
    <message>
        <source>Macro Dashboard</source>
        <translation>宏观仪表盘</translation>
    </message>
    <message>
        <source>Order Flow Gauge</source>
        <translation>订单流仪表</translation>
    </message>
    <message>
        <source>Pivot Points</source>
        <translation>枢轴点</translation>
    </message>
    <message>
        <source>Returns Dist</source>
        <translation>收益分布</translation>
    </message>
    <message>
        <source>Sector Treemap</source>
        <translation>板块树状图</translation>
    </message>
    <message>
        <source>Ship</source>
        <translation>飞船</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>App</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>导航</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>Studies</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>RHO</source>
        <translation>RHO</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>no history</source>
        <translation>无历史</translation>
    </message>
    <message>
        <source>Bitcoin</source>
        <translation>比特币</translation>
    </message>
    <message>
        <source>Copper</source>
        <translation>铜</translation>
    </message>
    <message>
        <source>Crude Oil</source>
        <translation>原油</translation>
    </message>
    <message>
        <source>Ethereum</source>
        <translation>以太坊</translation>
    </message>
    <message>
        <source>Euro</source>
        <translation>欧元</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>黄金</translation>
    </message>
    <message>
        <source>Good afternoon.</source>
        <translation>下午好。</translation>
    </message>
    <message>
        <source>Nasdaq 100</source>
        <translation>纳斯达克 100</translation>
    </message>
    <message>
        <source>Pound</source>
        <translation>英镑</translation>
    </message>
    <message>
        <source>Russell 2000</source>
        <translation>罗素 2000</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>白银</translation>
    </message>
    <message>
        <source>UST 10-Year</source>
        <translation>美国 10 年期国债</translation>
    </message>
    <message>
        <source>UST 30-Year</source>
        <translation>美国 30 年期国债</translation>
    </message>
    <message>
        <source>UST 5-Year</source>
        <translation>美国 5 年期国债</translation>
    </message>
    <message>
        <source>Yen (USD/JPY)</source>
        <translation>日元 (USD/JPY)</translation>
    </message>
    <message>
        <source>Good morning.</source>
        <translation>早上好。</translation>
    </message>
    <message>
        <source>Good evening.</source>
        <translation>晚上好。</translation>
    </message>
    <message>
        <source>Calgary</source>
        <translation>卡尔加里</translation>
    </message>
    <message>
        <source>Mexico City</source>
        <translation>墨西哥城</translation>
    </message>
    <message>
        <source>Chicago</source>
        <translation>芝加哥</translation>
    </message>
    <message>
        <source>Toronto</source>
        <translation>多伦多</translation>
    </message>
    <message>
        <source>Lima</source>
        <translation>利马</translation>
    </message>
    <message>
        <source>Bogota</source>
        <translation>波哥大</translation>
    </message>
    <message>
        <source>New York</source>
        <translation>纽约</translation>
    </message>
    <message>
        <source>Santiago</source>
        <translation>圣地亚哥</translation>
    </message>
    <message>
        <source>Buenos Aires</source>
        <translation>布宜诺斯艾利斯</translation>
    </message>
    <message>
        <source>Sao Paulo</source>
        <translation>圣保罗</translation>
    </message>
    <message>
        <source>Lisbon</source>
        <translation>里斯本</translation>
    </message>
    <message>
        <source>Casablanca</source>
        <translation>卡萨布兰卡</translation>
    </message>
    <message>
        <source>Dublin</source>
        <translation>都柏林</translation>
    </message>
    <message>
        <source>Madrid</source>
        <translation>马德里</translation>
    </message>
    <message>
        <source>Paris</source>
        <translation>巴黎</translation>
    </message>
    <message>
        <source>Lagos</source>
        <translation>拉各斯</translation>
    </message>
    <message>
        <source>Brussels</source>
        <translation>布鲁塞尔</translation>
    </message>
    <message>
        <source>Amsterdam</source>
        <translation>阿姆斯特丹</translation>
    </message>
    <message>
        <source>Zurich</source>
        <translation>苏黎世</translation>
    </message>
    <message>
        <source>Frankfurt</source>
        <translation>法兰克福</translation>
    </message>
    <message>
        <source>Milan</source>
        <translation>米兰</translation>
    </message>
    <message>
        <source>Oslo</source>
        <translation>奥斯陆</translation>
    </message>
    <message>
        <source>Copenhagen</source>
        <translation>哥本哈根</translation>
    </message>
    <message>
        <source>Vienna</source>
        <translation>维也纳</translation>
    </message>
    <message>
        <source>Stockholm</source>
        <translation>斯德哥尔摩</translation>
    </message>
    <message>
        <source>Warsaw</source>
        <translation>华沙</translation>
    </message>
    <message>
        <source>Athens</source>
        <translation>雅典</translation>
    </message>
    <message>
        <source>Johannesburg</source>
        <translation>约翰内斯堡</translation>
    </message>
    <message>
        <source>Istanbul</source>
        <translation>伊斯坦布尔</translation>
    </message>
    <message>
        <source>Cairo</source>
        <translation>开罗</translation>
    </message>
    <message>
        <source>Tel Aviv</source>
        <translation>特拉维夫</translation>
    </message>
    <message>
        <source>Nairobi</source>
        <translation>内罗毕</translation>
    </message>
    <message>
        <source>Moscow</source>
        <translation>莫斯科</translation>
    </message>
    <message>
        <source>Riyadh</source>
        <translation>利雅得</translation>
    </message>
    <message>
        <source>Kuwait City</source>
        <translation>科威特城</translation>
    </message>
    <message>
        <source>Manama</source>
        <translation>麦纳麦</translation>
    </message>
    <message>
        <source>Doha</source>
        <translation>多哈</translation>
    </message>
    <message>
        <source>Abu Dhabi</source>
        <translation>阿布扎比</translation>
    </message>
    <message>
        <source>Dubai</source>
        <translation>迪拜</translation>
    </message>
    <message>
        <source>Mumbai</source>
        <translation>孟买</translation>
    </message>
    <message>
        <source>Bangkok</source>
        <translation>曼谷</translation>
    </message>
    <message>
        <source>Kuala Lumpur</source>
        <translation>吉隆坡</translation>
    </message>
    <message>
        <source>Singapore</source>
        <translation>新加坡</translation>
    </message>
    <message>
        <source>Ho Chi Minh City</source>
        <translation>胡志明市</translation>
    </message>
    <message>
        <source>Jakarta</source>
        <translation>雅加达</translation>
    </message>
    <message>
        <source>Shenzhen</source>
        <translation>深圳</translation>
    </message>
    <message>
        <source>Hong Kong</source>
        <translation>香港</translation>
    </message>
    <message>
        <source>Manila</source>
        <translation>马尼拉</translation>
    </message>
    <message>
        <source>Shanghai</source>
        <translation>上海</translation>
    </message>
    <message>
        <source>Taipei</source>
        <translation>台北</translation>
    </message>
    <message>
        <source>Seoul</source>
        <translation>首尔</translation>
    </message>
    <message>
        <source>Tokyo</source>
        <translation>东京</translation>
    </message>
    <message>
        <source>Sydney</source>
        <translation>悉尼</translation>
    </message>
    <message>
        <source>Wellington</source>
        <translation>惠灵顿</translation>
    </message>
    <message>
        <source>OPTIONS CHAIN · GAMMA</source>
        <translation>期权链 · GAMMA</translation>
    </message>
    <message>
        <source>The market is closed for the weekend.</source>
        <translation>周末休市。</translation>
    </message>
    <message>
        <source>The cash session is not open yet.</source>
        <translation>现货交易时段尚未开始。</translation>
    </message>
    <message>
        <source>The cash session is open.</source>
        <translation>现货交易时段已开盘。</translation>
    </message>
    <message>
        <source>The cash session is closed.</source>
        <translation>现货交易时段已收盘。</translation>
    </message>
    <message>
        <source>The cash session opens in %1 minutes.</source>
        <translation>现货交易时段将在 %1 分钟后开盘。</translation>
    </message>
    <message>
        <source>The cash session closes in %1 minutes.</source>
        <translation>现货交易时段将在 %1 分钟后收盘。</translation>
    </message>
    <message>
        <source>I am on watch.</source>
        <translation>我正在值守。</translation>
    </message>
    <message>
        <source>I will call the levels and what is moving your market.</source>
        <translation>我会播报关键价位以及推动您市场的因素。</translation>
    </message>
    <message>
        <source>DELETE CONNECTION</source>
        <translation>删除连接</translation>
    </message>
    <message>
        <source>DELETE ALL</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>r</source>
        <translation>r</translation>
    </message>
    <message>
        <source>r30</source>
        <translation>r30</translation>
    </message>
    <message>
        <source>Δ%</source>
        <translation>Δ%</translation>
    </message>
    <message>
        <source>CONFIRM</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>vol</source>
        <translation>vol</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>The broker logged this session out: %1</source>
        <translation>经纪商已注销此会话：%1</translation>
    </message>
    <message>
        <source>Broker settings</source>
        <translation>经纪商设置</translation>
    </message>
    <message>
        <source>Broker settings: %1 The file could not be set aside (%2), so it is refused at every start until it is removed.</source>
        <translation>经纪商设置：%1 无法将该文件移到一旁（%2），因此在删除之前每次启动都会拒绝它。</translation>
    </message>
    <message>
        <source>Broker settings: %1 I set the file aside as %2 and started without them; save them again in the connections window.</source>
        <translation>经纪商设置：%1 我已将该文件移到一旁，改名为 %2，并在没有这些设置的情况下启动；请在连接窗口中重新保存。</translation>
    </message>
    <message>
        <source>the journal is not saving</source>
        <translation>日志未在保存</translation>
    </message>
    <message>
        <source>Journal: saving again</source>
        <translation>日志：已恢复保存</translation>
    </message>
    <message>
        <source>JOURNAL NOT SAVING</source>
        <translation>日志未保存</translation>
    </message>
    <message>
        <source>Journal not saving: %1</source>
        <translation>日志未保存：%1</translation>
    </message>
    <message>
        <source>The journal is not saving: %1. Fills are held and retried in their order; none is counted as booked until it is in the file.</source>
        <translation>日志未在保存：%1。成交被保留并按顺序重试；写入文件之前均不计为已记账。</translation>
    </message>
    <message>
        <source>The journal is not saving: %1.

Fills are held and retried in their order; none is counted as booked until it is in the file. The status bar shows JOURNAL NOT SAVING until writing works again.</source>
        <translation>日志未在保存：%1。

成交被保留并按顺序重试；写入文件之前均不计为已记账。在写入恢复之前，状态栏显示“日志未保存”。</translation>
    </message>
    <message>
        <source>%1 more alerts fired, the last: %2</source>
        <translation>另有 %1 个警报触发，最后一个：%2</translation>
    </message>
    <message>
        <source>BOOK TOO SMALL TO WEIGH</source>
        <translation>持仓过小，无法计算权重</translation>
    </message>
    <message>
        <source>too few days</source>
        <translation>天数过少</translation>
    </message>
    <message>
        <source>NO MOVEMENT IN %1</source>
        <translation>%1 无变动</translation>
    </message>
    <message>
        <source>No movement in %1 over these days — no hedge ratio to fit.</source>
        <translation>%1 在这些天内没有变动 — 无法拟合对冲比率。</translation>
    </message>
    <message>
        <source>No movement in %1 over these days — no spread to trade.</source>
        <translation>%1 在这些天内没有变动 — 没有可交易的价差。</translation>
    </message>
    <message>
        <source>TOO FEW TRADING DAYS</source>
        <translation>交易日过少</translation>
    </message>
    <message>
        <source>Sweep: none of the %1 values that ran made a trade — nothing to rank. Try another range or a longer date range.</source>
        <translation>扫描: 已运行的 %1 个值都没有成交 — 无法排名。请尝试其他范围或更长的日期区间。</translation>
    </message>
    <message>
        <source>%1 entries in %2 min · your median gap %3 min</source>
        <translation>%2 分钟内 %1 次入场 · 你的中位间隔 %3 分钟</translation>
    </message>
    <message>
        <source>%1 size %2 right after a loss · your median after a loss %3</source>
        <translation>%1 亏损后立即下 %2 手 · 你亏损后的中位数 %3</translation>
    </message>
    <message>
        <source>%1 size %2 right after a loss · your median %3</source>
        <translation>%1 亏损后立即下 %2 手 · 你的中位数 %3</translation>
    </message>
    <message>
        <source>%1 order moves on this %2 trade · 9 in 10 of your trades have %3 or fewer</source>
        <translation>这笔 %2 交易改单 %1 次 · 你十笔交易中有九笔不超过 %3 次</translation>
    </message>
    <message>
        <source>%1 order moves on this %2 trade · 9 in 10 of your trades have none</source>
        <translation>这笔 %2 交易改单 %1 次 · 你十笔交易中有九笔从不改单</translation>
    </message>
    <message>
        <source>Measured against your own %1 trades over %2 sessions before today. Click to dismiss.</source>
        <translation>以你今天之前 %2 个交易时段的 %1 笔交易为基准。点击关闭。</translation>
    </message>
    <message>
        <source>VITALS</source>
        <translation>体征</translation>
    </message>
    <message>
        <source>At entry</source>
        <translation>入场时</translation>
    </message>
    <message>
        <source>State my pace and size when they leave my own baseline</source>
        <translation>当我的节奏和仓位偏离自己的基准时提示</translation>
    </message>
</context>
<context>
    <name>Senses</name>
    <message>
        <source>NET</source>
        <comment>NET P&amp;L</comment>
        <translation>净</translation>
    </message>
    <message>
        <source>GROSS</source>
        <comment>GROSS P&amp;L</comment>
        <translation>毛</translation>
    </message>
    <message>
        <source>OPEN</source>
        <comment>OPEN P&amp;L</comment>
        <translation>浮动</translation>
    </message>
    <message>
        <source>BEST</source>
        <comment>BEST TRADE</comment>
        <translation>最佳</translation>
    </message>
    <message>
        <source>WORST</source>
        <comment>WORST TRADE</comment>
        <translation>最差</translation>
    </message>
    <message>
        <source>HOLD</source>
        <comment>HOLD TIME</comment>
        <translation>持仓</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <comment>CLOSE POSITION</comment>
        <translation>平仓</translation>
    </message>
    <message>
        <source>Call</source>
        <comment>CALL-OUT LINE</comment>
        <translation>播报</translation>
    </message>
    <message>
        <source>RATING</source>
        <comment>TRADE RATING</comment>
        <translation>评分</translation>
    </message>
    <message>
        <source>High</source>
        <comment>High importance</comment>
        <translation>高</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>Stop order type</comment>
        <translation>止损</translation>
    </message>
    <message>
        <source>Limit</source>
        <comment>Limit order type</comment>
        <translation>限价</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>Cancel an order</comment>
        <translation>撤单</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Add Panel</source>
        <translation>添加面板(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Chart</source>
        <translation>图表(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Journal</source>
        <translation>交易日志(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>工具(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Presets</source>
        <translation>预设(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>窗口(&amp;W)</translation>
    </message>
    <message>
        <source>Custom &amp;Studies</source>
        <translation>自定义指标(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Broker</source>
        <translation>经纪商(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Command Palette...</source>
        <translation>命令面板(&amp;C)...</translation>
    </message>
    <message>
        <source>&amp;Welcome — choose your desk…</source>
        <translation>欢迎 — 选择你的工作台(&amp;W)…</translation>
    </message>
    <message>
        <source>Not available yet</source>
        <translation>尚不可用</translation>
    </message>
    <message>
        <source>Sign in to &amp;Quorvane…</source>
        <translation>登录 Quorvane(&amp;Q)…</translation>
    </message>
    <message>
        <source>Sign &amp;out</source>
        <translation>退出登录(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Preferences...</source>
        <translation>首选项(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Minimal mode (quiet, no theatre)</source>
        <translation>极简模式 (安静，无特效)(&amp;M)</translation>
    </message>
    <message>
        <source>Ambient &amp;alive layer (status bar)</source>
        <translation>环境动态层 (状态栏)(&amp;A)</translation>
    </message>
    <message>
        <source>Auto &amp;Desk — Veylor trades her call-outs, on paper</source>
        <translation>自动工作台 — Veylor 在模拟盘上交易她的喊单(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Watchlist</source>
        <translation>自选列表(&amp;W)</translation>
    </message>
    <message>
        <source>Market &amp;Board — ticker wall</source>
        <translation>行情看板 — 报价墙(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Order Entry</source>
        <translation>下单(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Positions</source>
        <translation>持仓(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Zev ode Vaze  (chat / voice)</source>
        <translation>Zev ode Vaze  (聊天 / 语音)(&amp;Z)</translation>
    </message>
    <message>
        <source>Or&amp;ders</source>
        <translation>订单(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Account</source>
        <translation>账户(&amp;A)</translation>
    </message>
    <message>
        <source>A&amp;lerts</source>
        <translation>预警(&amp;L)</translation>
    </message>
    <message>
        <source>Position Si&amp;ze Calculator</source>
        <translation>仓位规模计算器(&amp;Z)</translation>
    </message>
    <message>
        <source>R&amp;isk Parity Calculator</source>
        <translation>风险平价计算器(&amp;I)</translation>
    </message>
    <message>
        <source>Brac&amp;ket Templates</source>
        <translation>括号单模板(&amp;K)</translation>
    </message>
    <message>
        <source>Trade &amp;Plan Checklist</source>
        <translation>交易计划清单(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Chart (add another)</source>
        <translation>图表 (再添加一个)(&amp;C)</translation>
    </message>
    <message>
        <source>Chart &amp;Grid (Multi-Chart) — multiple charts side by side</source>
        <translation>图表网格 (多图表) — 多个图表并排(&amp;G)</translation>
    </message>
    <message>
        <source>Object &amp;Tree (drawings &amp;&amp; studies)</source>
        <translation>对象树 (绘图与指标)(&amp;T)</translation>
    </message>
    <message>
        <source>Re&amp;play</source>
        <translation>回放(&amp;P)</translation>
    </message>
    <message>
        <source>S&amp;pread Chart (Pair trading + Z-score)</source>
        <translation>价差图 (配对交易 + Z-score)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Quad Chart (1m/5m/15m/1h)</source>
        <translation>四联图 (1m/5m/15m/1h)(&amp;Q)</translation>
    </message>
    <message>
        <source>Pair S&amp;pread (z-score, mean-reversion)</source>
        <translation>配对价差 (z-score，均值回归)(&amp;P)</translation>
    </message>
    <message>
        <source>Au&amp;to S/R (pivot-cluster detector)</source>
        <translation>自动支撑/阻力 (枢轴聚类检测)(&amp;T)</translation>
    </message>
    <message>
        <source>Pattern Recogni&amp;tion (swing structure)</source>
        <translation>形态识别 (摆动结构)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Anchored VWAP</source>
        <translation>锚定 VWAP(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Regression Channel</source>
        <translation>回归通道(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Fibonacci Retracement</source>
        <translation>斐波那契回撤(&amp;F)</translation>
    </message>
    <message>
        <source>Pi&amp;vot Points</source>
        <translation>枢轴点(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Indicators</source>
        <translation>指标(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;β-Weighted Δ Exposure</source>
        <translation>β 加权 Δ 敞口(&amp;Β)</translation>
    </message>
    <message>
        <source>S&amp;queeze (BB ∩ KC)</source>
        <translation>挤压 (BB ∩ KC)(&amp;Q)</translation>
    </message>
    <message>
        <source>Cumulative Volume &amp;Delta</source>
        <translation>累积成交量 Delta(&amp;D)</translation>
    </message>
    <message>
        <source>MAC&amp;D (12/26/9)</source>
        <translation>MACD (12/26/9)(&amp;D)</translation>
    </message>
    <message>
        <source>Donchian C&amp;hannels</source>
        <translation>唐奇安通道(&amp;H)</translation>
    </message>
    <message>
        <source>Sto&amp;chastic Oscillator</source>
        <translation>随机指标(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Ichimoku Cloud</source>
        <translation>一目均衡表(&amp;I)</translation>
    </message>
    <message>
        <source>Williams %&amp;R</source>
        <translation>Williams %R(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;On-Balance Volume</source>
        <translation>能量潮 (OBV)(&amp;O)</translation>
    </message>
    <message>
        <source>Cho&amp;ppiness Index</source>
        <translation>震荡指数 (Choppiness)(&amp;P)</translation>
    </message>
    <message>
        <source>Order &amp;Flow</source>
        <translation>订单流(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Time &amp;&amp; Sales</source>
        <translation>逐笔成交 (T&amp;&amp;S)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;TPO (Multi-period profile)</source>
        <translation>TPO (多周期剖面)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Footprint (Per-bar volume profile)</source>
        <translation>足迹图 (每根K线成交量分布)(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;DOM (Multi-lane depth ladder)</source>
        <translation>DOM (多列深度阶梯)(&amp;D)</translation>
    </message>
    <message>
        <source>Add &amp;Minimal DOM (ladder only)</source>
        <translation>添加极简 DOM (仅阶梯)(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Reconstructed Tape (Full T&amp;&amp;S feed)</source>
        <translation>重建逐笔 (完整 T&amp;&amp;S 数据)(&amp;R)</translation>
    </message>
    <message>
        <source>Vol&amp;ume Profile (Session VP)</source>
        <translation>成交量分布 (时段 VP)(&amp;U)</translation>
    </message>
    <message>
        <source>Order Flow Gau&amp;ge</source>
        <translation>订单流仪表(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Latency Monitor</source>
        <translation>延迟监视器(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>期权(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Gamma Stream (GEX ladder)</source>
        <translation>Gamma Stream (GEX 阶梯)(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Options Chain</source>
        <translation>期权链(&amp;O)</translation>
    </message>
    <message>
        <source>Options &amp;Greeks Dashboard</source>
        <translation>期权希腊值仪表盘(&amp;G)</translation>
    </message>
    <message>
        <source>Strategy &amp;Builder (Multi-leg options)</source>
        <translation>策略构建器 (多腿期权)(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Vol Surface (IV heatmap)</source>
        <translation>波动率曲面 (IV 热力图)(&amp;V)</translation>
    </message>
    <message>
        <source>Vol C&amp;one (realized vol percentile)</source>
        <translation>波动率锥 (已实现波动率百分位)(&amp;O)</translation>
    </message>
    <message>
        <source>Aggre&amp;gate Greeks (portfolio)</source>
        <translation>汇总希腊值 (组合)(&amp;G)</translation>
    </message>
    <message>
        <source>3D Vo&amp;l Surface (isometric)</source>
        <translation>3D 波动率曲面 (等轴)(&amp;L)</translation>
    </message>
    <message>
        <source>Options Pa&amp;yoff (strategy P&amp;&amp;L)</source>
        <translation>期权损益图 (策略 P&amp;&amp;L)(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;Vol Forecast (EWMA + √t)</source>
        <translation>波动率预测 (EWMA + √t)(&amp;V)</translation>
    </message>
    <message>
        <source>Gr&amp;eeks Slide (what-if)</source>
        <translation>希腊值滑动 (假设分析)(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Stocks</source>
        <translation>股票(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Intel Screen — the scored morning screen</source>
        <translation>情报筛选 — 评分晨间筛选(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Financials Sheet (income / balance / cash flow — follows symbol)</source>
        <translation>财务报表 (利润 / 资产负债 / 现金流 — 跟随品种)(&amp;F)</translation>
    </message>
    <message>
        <source>Corporate &amp;Blueprint (structure schematic — follows symbol)</source>
        <translation>公司蓝图 (结构示意图 — 跟随品种)(&amp;B)</translation>
    </message>
    <message>
        <source>Stock &amp;Screener (find companies by their filed numbers)</source>
        <translation>股票筛选器 (按申报数据筛选公司)(&amp;S)</translation>
    </message>
    <message>
        <source>Stock Score&amp;card (Piotroski F + Altman Z — follows symbol)</source>
        <translation>股票评分卡 (Piotroski F + Altman Z — 跟随品种)(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Peer Comparison (against its own SIC peers — follows symbol)</source>
        <translation>同业比较 (对比同 SIC 同业 — 跟随品种)(&amp;P)</translation>
    </message>
    <message>
        <source>Fund &amp;Browser (13F — what each manager holds)</source>
        <translation>基金浏览器 (13F — 各基金经理持仓)(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Dark Pool Venues (FINRA ATS, by venue)</source>
        <translation>暗池场所 (FINRA ATS，按场所)(&amp;D)</translation>
    </message>
    <message>
        <source>Short &amp;Interest (Squeeze risk)</source>
        <translation>空头持仓 (逼空风险)(&amp;I)</translation>
    </message>
    <message>
        <source>F&amp;undamentals (FA/DES — follows symbol)</source>
        <translation>基本面 (FA/DES — 跟随品种)(&amp;U)</translation>
    </message>
    <message>
        <source>Institutional &amp;Ownership (13F/HDS — follows symbol)</source>
        <translation>机构持股 (13F/HDS — 跟随品种)(&amp;O)</translation>
    </message>
    <message>
        <source>Insider &amp;Activity (Form 4 — follows symbol)</source>
        <translation>内部人交易 (Form 4 — 跟随品种)(&amp;A)</translation>
    </message>
    <message>
        <source>10-K &amp;Diff (this year vs last — follows symbol)</source>
        <translation>10-K 对比 (今年 vs 去年 — 跟随品种)(&amp;D)</translation>
    </message>
    <message>
        <source>Activist Sta&amp;kes (13D radar)</source>
        <translation>激进投资者持股 (13D 雷达)(&amp;K)</translation>
    </message>
    <message>
        <source>Analyst &amp;Ratings (ANR — follows symbol)</source>
        <translation>分析师评级 (ANR — 跟随品种)(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Penny Scanner (all-in-one)</source>
        <translation>低价股扫描器 (一体化)(&amp;P)</translation>
    </message>
    <message>
        <source>Trading &amp;Halts (live LUDP / news / regulatory)</source>
        <translation>交易暂停 (实时 LUDP / 新闻 / 监管)(&amp;H)</translation>
    </message>
    <message>
        <source>Catalyst &amp;Feed (regulatory filings — ahead of the news)</source>
        <translation>催化剂资讯 (监管申报 — 先于新闻)(&amp;F)</translation>
    </message>
    <message>
        <source>Short Sale Heat &amp;Map (daily short volume)</source>
        <translation>卖空热力图 (每日卖空量)(&amp;M)</translation>
    </message>
    <message>
        <source>Reg &amp;SHO Status (threshold + SSR uptick)</source>
        <translation>Reg SHO 状态 (门槛名单 + SSR 提价规则)(&amp;S)</translation>
    </message>
    <message>
        <source>FTD Pre&amp;ssure (fails-to-deliver)</source>
        <translation>FTD 压力 (交收失败)(&amp;S)</translation>
    </message>
    <message>
        <source>Security Mas&amp;ter (FIGI/LEI/SIC — follows symbol)</source>
        <translation>证券主数据 (FIGI/LEI/SIC — 跟随品种)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Wikipedia Buzz (attention signal — follows symbol)</source>
        <translation>维基百科热度 (关注度信号 — 跟随品种)(&amp;W)</translation>
    </message>
    <message>
        <source>Corporate Ac&amp;tions (splits / CUSIP / schemes)</source>
        <translation>公司行动 (拆股 / CUSIP / 方案)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;IPO / M&amp;&amp;A Pipeline (S-1 / 424B4 / DEFM14A)</source>
        <translation>IPO / M&amp;&amp;A 管道 (S-1 / 424B4 / DEFM14A)(&amp;I)</translation>
    </message>
    <message>
        <source>Capital &amp;Returns (dividends + buybacks — follows symbol)</source>
        <translation>资本回报 (股息 + 回购 — 跟随品种)(&amp;R)</translation>
    </message>
    <message>
        <source>FDA Catal&amp;yst Rail (approvals + recalls)</source>
        <translation>FDA 催化剂轨道 (批准 + 召回)(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;Earnings Calendar (Upcoming reports)</source>
        <translation>财报日历 (即将发布)(&amp;E)</translation>
    </message>
    <message>
        <source>Pre&amp;-Market Scanner (Gappers + RVOL)</source>
        <translation>盘前扫描器 (跳空股 + RVOL)(&amp;-)</translation>
    </message>
    <message>
        <source>Sy&amp;mbol Profile (single-ticker dashboard)</source>
        <translation>品种概况 (单品种仪表盘)(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Risk</source>
        <translation>风险(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Risk Dashboard (Exposure + DD)</source>
        <translation>风险仪表盘 (敞口 + 回撤)(&amp;R)</translation>
    </message>
    <message>
        <source>Risk of R&amp;uin (Vince + Monte Carlo)</source>
        <translation>破产风险 (Vince + 蒙特卡洛)(&amp;U)</translation>
    </message>
    <message>
        <source>Trail-Stop Manager</source>
        <translation>追踪止损管理器</translation>
    </message>
    <message>
        <source>Concentration Risk</source>
        <translation>集中度风险</translation>
    </message>
    <message>
        <source>&amp;Quant</source>
        <translation>量化(&amp;Q)</translation>
    </message>
    <message>
        <source>Stat-&amp;Arb Scanner (cross-pair Z-score)</source>
        <translation>统计套利扫描器 (跨配对 Z-score)(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Walk-Forward Analyzer (IS/OOS Sharpe)</source>
        <translation>滚动前推分析器 (IS/OOS 夏普)(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Monte Carlo (forecast fan)</source>
        <translation>蒙特卡洛 (预测扇形图)(&amp;M)</translation>
    </message>
    <message>
        <source>Cointegratio&amp;n (Engle-Granger ADF)</source>
        <translation>协整 (Engle-Granger ADF)(&amp;N)</translation>
    </message>
    <message>
        <source>Market Regi&amp;me Classifier</source>
        <translation>市场状态分类器(&amp;M)</translation>
    </message>
    <message>
        <source>Hurst / DFA (persistence)</source>
        <translation>Hurst / DFA (持续性)</translation>
    </message>
    <message>
        <source>Gran&amp;ger Causality (lead-lag)</source>
        <translation>格兰杰因果 (领先-滞后)(&amp;G)</translation>
    </message>
    <message>
        <source>Kalman &amp;Hedge Ratio (dynamic β)</source>
        <translation>卡尔曼对冲比率 (动态 β)(&amp;H)</translation>
    </message>
    <message>
        <source>FFT Periodo&amp;gram (dominant cycles)</source>
        <translation>FFT 周期图 (主导周期)(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;CUSUM Change Points</source>
        <translation>CUSUM 变点(&amp;C)</translation>
    </message>
    <message>
        <source>An&amp;omaly Detector</source>
        <translation>异常检测器(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;HMM Regime (EM + Viterbi)</source>
        <translation>HMM 状态 (EM + Viterbi)(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Performance</source>
        <translation>绩效(&amp;P)</translation>
    </message>
    <message>
        <source>Time-of-D&amp;ay Heatmap (hour × day P&amp;&amp;L)</source>
        <translation>时段热力图 (小时 × 星期 P&amp;&amp;L)(&amp;A)</translation>
    </message>
    <message>
        <source>Sli&amp;ppage Analyzer (fill quality)</source>
        <translation>滑点分析器 (成交质量)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Macro</source>
        <translation>宏观(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Rates &amp;&amp; Curve</source>
        <translation>利率与曲线(&amp;R)</translation>
    </message>
    <message>
        <source>Credit Board (table)</source>
        <translation>信用看板 (表格)</translation>
    </message>
    <message>
        <source>Rates &amp;&amp; Cur&amp;ve (table)</source>
        <translation>利率与曲线 (表格)(&amp;V)</translation>
    </message>
    <message>
        <source>Treasury &amp;Auction Demand (table)</source>
        <translation>国债拍卖需求 (表格)(&amp;A)</translation>
    </message>
    <message>
        <source>30-Yr Mortgage R&amp;ate</source>
        <translation>30年期抵押贷款利率(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Euro-Area Policy Rate</source>
        <translation>欧元区政策利率(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;UK Policy Rate</source>
        <translation>英国政策利率(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Japan Policy Rate</source>
        <translation>日本政策利率(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;Canada Policy Rate</source>
        <translation>加拿大政策利率(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Australia Policy Rate</source>
        <translation>澳大利亚政策利率(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Switzerland Policy Rate</source>
        <translation>瑞士政策利率(&amp;S)</translation>
    </message>
    <message>
        <source>C&amp;hina Policy Rate</source>
        <translation>中国政策利率(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;India Policy Rate</source>
        <translation>印度政策利率(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Mexico Policy Rate</source>
        <translation>墨西哥政策利率(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;SOFR</source>
        <translation>SOFR(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Effective Federal Funds Rate (EFFR)</source>
        <translation>有效联邦基金利率 (EFFR)(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Interest on Reserve Balances (IORB)</source>
        <translation>准备金余额利率 (IORB)(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;10-Year Real Yield (TIPS)</source>
        <translation>10年期实际收益率 (TIPS)(&amp;1)</translation>
    </message>
    <message>
        <source>&amp;5Y/5Y Forward Inflation Expectations</source>
        <translation>5Y/5Y 远期通胀预期(&amp;5)</translation>
    </message>
    <message>
        <source>&amp;Turkey Rate</source>
        <translation>土耳其利率(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Indonesia Rate</source>
        <translation>印尼利率(&amp;I)</translation>
    </message>
    <message>
        <source>South &amp;Africa Rate</source>
        <translation>南非利率(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;5Y Inflation Breakeven</source>
        <translation>5年期通胀盈亏平衡(&amp;5)</translation>
    </message>
    <message>
        <source>South &amp;Korea Rate</source>
        <translation>韩国利率(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;TIPS Breakeven &amp;&amp; Real Yield (inflation-implied)</source>
        <translation>TIPS 盈亏平衡与实际收益率 (通胀隐含)(&amp;T)</translation>
    </message>
    <message>
        <source>Reverse &amp;Repo / RRP (daily ops)</source>
        <translation>逆回购 / RRP (每日操作)(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Money Market Funds (AUM + repo plumbing / RRP)</source>
        <translation>货币市场基金 (AUM + 回购管道 / RRP)(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Funding &amp;&amp; Repo Monitor (SOFR/SOMA/QT)</source>
        <translation>融资与回购监视器 (SOFR/SOMA/QT)(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Yield Curve (UST 1M..30Y)</source>
        <translation>收益率曲线 (UST 1M..30Y)(&amp;Y)</translation>
    </message>
    <message>
        <source>Yield S&amp;preads (rolling)</source>
        <translation>收益率利差 (滚动)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Liquidity &amp;&amp; Central Banks</source>
        <translation>流动性与央行(&amp;L)</translation>
    </message>
    <message>
        <source>Dealer &amp;&amp; &amp;Funding Plumbing (table)</source>
        <translation>交易商与融资管道 (表格)(&amp;F)</translation>
    </message>
    <message>
        <source>Financial &amp;Stress, decomposed (table)</source>
        <translation>金融压力分解 (表格)(&amp;S)</translation>
    </message>
    <message>
        <source>Fed Li&amp;quidity &amp;&amp; Risk (table)</source>
        <translation>美联储流动性与风险 (表格)(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;CP Outstanding</source>
        <translation>商业票据余额(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;CP Rate (Nonfin)</source>
        <translation>商业票据利率 (非金融)(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;CP Rate (Fin)</source>
        <translation>商业票据利率 (金融)(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Overnight Reverse Repo Award Rate</source>
        <translation>隔夜逆回购中标利率(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;30-Day Financial Commercial Paper Rate</source>
        <translation>30天金融商业票据利率(&amp;3)</translation>
    </message>
    <message>
        <source>&amp;30-Day Nonfinancial Commercial Paper Rate</source>
        <translation>30天非金融商业票据利率(&amp;3)</translation>
    </message>
    <message>
        <source>Central &amp;Bank Monitor (60+ banks · speeches)</source>
        <translation>央行监视器 (60+ 家央行 · 讲话)(&amp;B)</translation>
    </message>
    <message>
        <source>Net &amp;Liquidity (Fed B/S − TGA − RRP)</source>
        <translation>净流动性 (美联储资产负债表 − TGA − RRP)(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Money Supply / M2 (growth + velocity)</source>
        <translation>货币供应 / M2 (增长 + 流通速度)(&amp;M)</translation>
    </message>
    <message>
        <source>USD &amp;Liquidity Swaps (dollar-funding stress)</source>
        <translation>美元流动性互换 (美元融资压力)(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Growth &amp;&amp; Inflation</source>
        <translation>增长与通胀(&amp;G)</translation>
    </message>
    <message>
        <source>Labor T&amp;urnover (JOLTS / Beveridge)</source>
        <translation>劳动力流动 (JOLTS / 贝弗里奇)(&amp;U)</translation>
    </message>
    <message>
        <source>Frei&amp;ght &amp;&amp; Trade (table)</source>
        <translation>货运与贸易 (表格)(&amp;G)</translation>
    </message>
    <message>
        <source>Labor &amp;Market (table)</source>
        <translation>劳动力市场 (表格)(&amp;M)</translation>
    </message>
    <message>
        <source>CPI Co&amp;mponents (table)</source>
        <translation>CPI 分项 (表格)(&amp;M)</translation>
    </message>
    <message>
        <source>Heavy &amp;Truck Sales (recession lead)</source>
        <translation>重型卡车销量 (衰退领先指标)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Freight Activity</source>
        <translation>货运活动(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Durable Goods Orders</source>
        <translation>耐用品订单(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Core Capex Orders</source>
        <translation>核心资本支出订单(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Vehicle Sales</source>
        <translation>汽车销量(&amp;V)</translation>
    </message>
    <message>
        <source>Personal &amp;Saving Rate</source>
        <translation>个人储蓄率(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Consumer Sentiment</source>
        <translation>消费者信心(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Unemployment Rate</source>
        <translation>失业率(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Nonfarm Payrolls</source>
        <translation>非农就业(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Participation Rate</source>
        <translation>劳动参与率(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Hourly Earnings</source>
        <translation>时薪(&amp;H)</translation>
    </message>
    <message>
        <source>Disposable &amp;Income</source>
        <translation>可支配收入(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Inventory/Sales</source>
        <translation>库存/销售比(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Capacity Utilization</source>
        <translation>产能利用率(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Weekly Activity</source>
        <translation>周度活动(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Gasoline Price</source>
        <translation>汽油价格(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Avg Weekly Hours</source>
        <translation>平均周工时(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Temp Employment</source>
        <translation>临时就业(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;U-6 Underemployment</source>
        <translation>U-6 不充分就业率(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Consumer Spending</source>
        <translation>消费者支出(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Business Sales</source>
        <translation>企业销售(&amp;B)</translation>
    </message>
    <message>
        <source>Constr&amp;uction Spending</source>
        <translation>建筑支出(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Diesel Price</source>
        <translation>柴油价格(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Daily News Sentiment</source>
        <translation>每日新闻情绪(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Lumber Producer Prices</source>
        <translation>木材生产者价格(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Energy CPI</source>
        <translation>能源 CPI(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Food CPI</source>
        <translation>食品 CPI(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Shelter CPI</source>
        <translation>住房 CPI(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Supercore Services CPI</source>
        <translation>超级核心服务 CPI(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Transport Services Index</source>
        <translation>运输服务指数(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Producer Prices (Final Demand)</source>
        <translation>生产者价格 (最终需求)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Copper Producer Prices</source>
        <translation>铜生产者价格(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Housing Dashboard (mortgage rates + home prices)</source>
        <translation>住房仪表盘 (抵押贷款利率 + 房价)(&amp;H)</translation>
    </message>
    <message>
        <source>Recession &amp;Watch (prob + Sahm + curve spreads)</source>
        <translation>衰退观察 (概率 + Sahm + 曲线利差)(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Leading Indicators (CLI · G7 + EM)</source>
        <translation>领先指标 (CLI · G7 + 新兴市场)(&amp;L)</translation>
    </message>
    <message>
        <source>Economic S&amp;urprise Index (actual vs expected)</source>
        <translation>经济意外指数 (实际 vs 预期)(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Inflation Monitor (CPI/PCE/PPI YoY vs 2% target)</source>
        <translation>通胀监视器 (CPI/PCE/PPI 同比 vs 2% 目标)(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;GDP Nowcast (live current-quarter growth)</source>
        <translation>GDP 即时预测 (当季实时增长)(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;National Activity (recession signal)</source>
        <translation>全国活动指数 (衰退信号)(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Jobless Claims (weekly initial + continuing)</source>
        <translation>初请失业金 (每周初请 + 续请)(&amp;J)</translation>
    </message>
    <message>
        <source>Consumer &amp;Pulse (retail sales + sentiment)</source>
        <translation>消费者脉搏 (零售销售 + 信心)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Industrial Production (output + capacity)</source>
        <translation>工业生产 (产出 + 产能)(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Business Pulse (expectations + uncertainty)</source>
        <translation>企业脉搏 (预期 + 不确定性)(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Credit &amp;&amp; Stress</source>
        <translation>信用与压力(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Card Delinquency</source>
        <translation>信用卡违约率(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Debt Service Ratio</source>
        <translation>偿债比率(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Revolving Credit</source>
        <translation>循环信贷(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Mortgage Delinquency</source>
        <translation>抵押贷款违约率(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Financial Conditions</source>
        <translation>金融状况(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Prime Loan Rate</source>
        <translation>优惠贷款利率(&amp;P)</translation>
    </message>
    <message>
        <source>Financial &amp;Risk</source>
        <translation>金融风险(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Business Loan Delinq</source>
        <translation>企业贷款违约率(&amp;B)</translation>
    </message>
    <message>
        <source>EM &amp;Currency Stress</source>
        <translation>新兴市场货币压力(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;CRE Delinquency</source>
        <translation>商业地产违约率(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Biz Loan Charge-Off</source>
        <translation>企业贷款核销(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Mortgage Charge-Off</source>
        <translation>抵押贷款核销(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Charge-Off Rate · All Loans</source>
        <translation>核销率 · 全部贷款(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Charge-Off Rate · Consumer Loans</source>
        <translation>核销率 · 消费贷款(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Lending Standards — Large Firms</source>
        <translation>贷款标准 — 大型企业(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Lending Standards — Small Firms</source>
        <translation>贷款标准 — 小型企业(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Private Credit-to-GDP Ratio</source>
        <translation>私人信贷/GDP 比率(&amp;P)</translation>
    </message>
    <message>
        <source>Credit &amp;Gap</source>
        <translation>信贷缺口(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Private-Sector Debt-Service Ratio</source>
        <translation>私人部门偿债比率(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Credit Spreads</source>
        <translation>信用利差(&amp;C)</translation>
    </message>
    <message>
        <source>Bank Stress &amp;Monitor (bank failures)</source>
        <translation>银行压力监视器 (银行倒闭)(&amp;M)</translation>
    </message>
    <message>
        <source>Bank &amp;Financials Screener (uninsured deposits)</source>
        <translation>银行财务筛选器 (未保险存款)(&amp;F)</translation>
    </message>
    <message>
        <source>C&amp;DS Activity Monitor (credit-swap flow)</source>
        <translation>CDS 活动监视器 (信用互换流量)(&amp;D)</translation>
    </message>
    <message>
        <source>Financial &amp;Stress Index (composite + sub-indices)</source>
        <translation>金融压力指数 (综合 + 子指数)(&amp;S)</translation>
    </message>
    <message>
        <source>Bank &amp;Credit / Lending</source>
        <translation>银行信贷 / 放贷(&amp;C)</translation>
    </message>
    <message>
        <source>Loan &amp;Delinquency (credit quality)</source>
        <translation>贷款违约 (信贷质量)(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Fiscal &amp;&amp; Government</source>
        <translation>财政与政府(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;State Tax Receipts</source>
        <translation>州税收入(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Federal Contracts</source>
        <translation>联邦合同(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Defense Contracts</source>
        <translation>国防合同(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Federal Grants</source>
        <translation>联邦拨款(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;NASA / Space Contracts</source>
        <translation>NASA / 航天合同(&amp;N)</translation>
    </message>
    <message>
        <source>Transp&amp;ort Contracts (infra)</source>
        <translation>交通合同 (基建)(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Homeland Contracts</source>
        <translation>国土安全合同(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Health Contracts</source>
        <translation>卫生合同(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Brazil Govt Debt / GDP</source>
        <translation>巴西政府债务 / GDP(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;India Govt Debt / GDP</source>
        <translation>印度政府债务 / GDP(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Foreign UST Holdings</source>
        <translation>外国持有美债(&amp;F)</translation>
    </message>
    <message>
        <source>Re&amp;gulatory Wire (rules + filings + enforcement)</source>
        <translation>监管快讯 (规则 + 申报 + 执法)(&amp;G)</translation>
    </message>
    <message>
        <source>Federal &amp;Debt Cost (avg coupon by Bills/Notes/Bonds/TIPS/FRN)</source>
        <translation>联邦债务成本 (按 Bills/Notes/Bonds/TIPS/FRN 平均票息)(&amp;D)</translation>
    </message>
    <message>
        <source>Debt &amp;Composition (Bills/Notes/Bonds/TIPS/FRN mix)</source>
        <translation>债务构成 (Bills/Notes/Bonds/TIPS/FRN 占比)(&amp;C)</translation>
    </message>
    <message>
        <source>Treasury &amp;Buybacks (operations + demand ratio)</source>
        <translation>国债回购 (操作 + 需求比)(&amp;B)</translation>
    </message>
    <message>
        <source>Treasury &amp;Auctions (bid-to-cover demand tape)</source>
        <translation>国债拍卖 (投标倍数需求)(&amp;A)</translation>
    </message>
    <message>
        <source>Fiscal &amp;Pulse (Debt/TGA/Avg-Rate)</source>
        <translation>财政脉搏 (债务/TGA/平均利率)(&amp;P)</translation>
    </message>
    <message>
        <source>Global &amp;&amp; F&amp;X</source>
        <translation>全球与外汇(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Consumer Desk (table)</source>
        <translation>消费者工作台 (表格)(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Ag Balance Desk (table)</source>
        <translation>农产品平衡工作台 (表格)(&amp;A)</translation>
    </message>
    <message>
        <source>Sovereign Debt / GDP (table)</source>
        <translation>主权债务 / GDP (表格)</translation>
    </message>
    <message>
        <source>EUR Cross Rates (table)</source>
        <translation>EUR 交叉汇率 (表格)</translation>
    </message>
    <message>
        <source>Fiscal Balance / GDP (table)</source>
        <translation>财政余额 / GDP (表格)</translation>
    </message>
    <message>
        <source>Current Account / GDP (table)</source>
        <translation>经常账户 / GDP (表格)</translation>
    </message>
    <message>
        <source>Euro Area — Member States (table)</source>
        <translation>欧元区 — 成员国 (表格)</translation>
    </message>
    <message>
        <source>Emerging Markets (table)</source>
        <translation>新兴市场 (表格)</translation>
    </message>
    <message>
        <source>Power &amp;&amp; Fuels (table)</source>
        <translation>电力与燃料 (表格)</translation>
    </message>
    <message>
        <source>&amp;Gas Storage vs 5Y band (table)</source>
        <translation>天然气库存 vs 5年区间 (表格)(&amp;G)</translation>
    </message>
    <message>
        <source>US &amp;Refining Balance (table)</source>
        <translation>美国炼油平衡 (表格)(&amp;R)</translation>
    </message>
    <message>
        <source>EU Gas St&amp;orage (table)</source>
        <translation>欧盟天然气库存 (表格)(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Euro Desk (table)</source>
        <translation>欧元工作台 (表格)(&amp;E)</translation>
    </message>
    <message>
        <source>Oil &amp;&amp; Energy &amp;Desk (sheet)</source>
        <translation>石油与能源工作台 (表单)(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Trade Balance</source>
        <translation>贸易差额(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Dollar Index</source>
        <translation>美元指数(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;US Debt/GDP</source>
        <translation>美国债务/GDP(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Japan Debt/GDP</source>
        <translation>日本债务/GDP(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;China Debt/GDP</source>
        <translation>中国债务/GDP(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Germany Debt/GDP</source>
        <translation>德国债务/GDP(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;France Debt/GDP</source>
        <translation>法国债务/GDP(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Italy Debt/GDP</source>
        <translation>意大利债务/GDP(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;UK Debt/GDP</source>
        <translation>英国债务/GDP(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Canada Debt/GDP</source>
        <translation>加拿大债务/GDP(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Spain Debt/GDP</source>
        <translation>西班牙债务/GDP(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Mexico Debt/GDP</source>
        <translation>墨西哥债务/GDP(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Turkey Debt/GDP</source>
        <translation>土耳其债务/GDP(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;S.Africa Debt/GDP</source>
        <translation>南非债务/GDP(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;EUR/USD</source>
        <translation>EUR/USD(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/GBP</source>
        <translation>EUR/GBP(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/JPY</source>
        <translation>EUR/JPY(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/CHF</source>
        <translation>EUR/CHF(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/AUD</source>
        <translation>EUR/AUD(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/CAD</source>
        <translation>EUR/CAD(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/CNY</source>
        <translation>EUR/CNY(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/SEK</source>
        <translation>EUR/SEK(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/NOK</source>
        <translation>EUR/NOK(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/MXN</source>
        <translation>EUR/MXN(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/ZAR</source>
        <translation>EUR/ZAR(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;EUR/TRY</source>
        <translation>EUR/TRY(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;US Fiscal Bal</source>
        <translation>美国财政余额(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Japan Fiscal Bal</source>
        <translation>日本财政余额(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;China Fiscal Bal</source>
        <translation>中国财政余额(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Germany Fiscal Bal</source>
        <translation>德国财政余额(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;France Fiscal Bal</source>
        <translation>法国财政余额(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Italy Fiscal Bal</source>
        <translation>意大利财政余额(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;UK Fiscal Bal</source>
        <translation>英国财政余额(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Canada Fiscal Bal</source>
        <translation>加拿大财政余额(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Spain Fiscal Bal</source>
        <translation>西班牙财政余额(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Mexico Fiscal Bal</source>
        <translation>墨西哥财政余额(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Turkey Fiscal Bal</source>
        <translation>土耳其财政余额(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;S.Africa Fiscal Bal</source>
        <translation>南非财政余额(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;US Curr Acct</source>
        <translation>美国经常账户(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Japan Curr Acct</source>
        <translation>日本经常账户(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;China Curr Acct</source>
        <translation>中国经常账户(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Germany Curr Acct</source>
        <translation>德国经常账户(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;France Curr Acct</source>
        <translation>法国经常账户(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Italy Curr Acct</source>
        <translation>意大利经常账户(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;UK Curr Acct</source>
        <translation>英国经常账户(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Canada Curr Acct</source>
        <translation>加拿大经常账户(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Spain Curr Acct</source>
        <translation>西班牙经常账户(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Mexico Curr Acct</source>
        <translation>墨西哥经常账户(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Turkey Curr Acct</source>
        <translation>土耳其经常账户(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;S.Africa Curr Acct</source>
        <translation>南非经常账户(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Euro IP Compare (DE/FR/IT/ES)</source>
        <translation>欧元区工业生产对比 (DE/FR/IT/ES)(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Crude Production</source>
        <translation>原油产量(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Crude Exports</source>
        <translation>原油出口(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Crude Imports</source>
        <translation>原油进口(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Refinery Inputs</source>
        <translation>炼厂投入(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Cushing Stocks</source>
        <translation>库欣库存(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Natural Gas Price</source>
        <translation>天然气价格(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Electricity Retail Price</source>
        <translation>电力零售价格(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Gasoline Production</source>
        <translation>汽油产量(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Distillate Production</source>
        <translation>馏分油产量(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Propane Stocks</source>
        <translation>丙烷库存(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Electricity Generation</source>
        <translation>发电量(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Nuclear Generation</source>
        <translation>核电发电量(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Solar Generation</source>
        <translation>太阳能发电量(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Wind Generation</source>
        <translation>风电发电量(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Gas Generation</source>
        <translation>燃气发电量(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Coal Generation</source>
        <translation>煤电发电量(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Ethanol Production</source>
        <translation>乙醇产量(&amp;E)</translation>
    </message>
    <message>
        <source>DE &amp;Unemployment</source>
        <translation>德国失业率(&amp;U)</translation>
    </message>
    <message>
        <source>IT &amp;Unemployment</source>
        <translation>意大利失业率(&amp;U)</translation>
    </message>
    <message>
        <source>EA &amp;Retail Sales</source>
        <translation>欧元区零售销售(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;China Real GDP Growth</source>
        <translation>中国实际 GDP 增长(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;India Real GDP Growth</source>
        <translation>印度实际 GDP 增长(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Indonesia Real GDP Growth</source>
        <translation>印尼实际 GDP 增长(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Turkey CPI Inflation</source>
        <translation>土耳其 CPI 通胀(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Brazil CPI Inflation</source>
        <translation>巴西 CPI 通胀(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;India CPI Inflation</source>
        <translation>印度 CPI 通胀(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;South Africa Current Account / GDP</source>
        <translation>南非经常账户 / GDP(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Turkey Current Account / GDP</source>
        <translation>土耳其经常账户 / GDP(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;South Africa Unemployment Rate</source>
        <translation>南非失业率(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;US Real Effective Exchange Rate</source>
        <translation>美国实际有效汇率(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;China Real Effective Exchange Rate</source>
        <translation>中国实际有效汇率(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;WTI Crude Spot</source>
        <translation>WTI 原油现货(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Brent Crude Spot</source>
        <translation>布伦特原油现货(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Gasoline Crack Spread</source>
        <translation>汽油裂解价差(&amp;G)</translation>
    </message>
    <message>
        <source>EA &amp;Inflation (HICP)</source>
        <translation>欧元区通胀 (HICP)(&amp;I)</translation>
    </message>
    <message>
        <source>FR &amp;Inflation (HICP)</source>
        <translation>法国通胀 (HICP)(&amp;I)</translation>
    </message>
    <message>
        <source>ES &amp;Inflation (HICP)</source>
        <translation>西班牙通胀 (HICP)(&amp;I)</translation>
    </message>
    <message>
        <source>FR &amp;Unemployment</source>
        <translation>法国失业率(&amp;U)</translation>
    </message>
    <message>
        <source>EA Industrial &amp;Output</source>
        <translation>欧元区工业产出(&amp;O)</translation>
    </message>
    <message>
        <source>EA &amp;Producer Prices</source>
        <translation>欧元区生产者价格(&amp;P)</translation>
    </message>
    <message>
        <source>DE Industrial Output</source>
        <translation>德国工业产出</translation>
    </message>
    <message>
        <source>FR Industrial Output</source>
        <translation>法国工业产出</translation>
    </message>
    <message>
        <source>IT Industrial Output</source>
        <translation>意大利工业产出</translation>
    </message>
    <message>
        <source>ES Industrial Output</source>
        <translation>西班牙工业产出</translation>
    </message>
    <message>
        <source>DE Producer Prices</source>
        <translation>德国生产者价格</translation>
    </message>
    <message>
        <source>FR Producer Prices</source>
        <translation>法国生产者价格</translation>
    </message>
    <message>
        <source>IT Producer Prices</source>
        <translation>意大利生产者价格</translation>
    </message>
    <message>
        <source>ES Producer Prices</source>
        <translation>西班牙生产者价格</translation>
    </message>
    <message>
        <source>DE Inflation (HICP)</source>
        <translation>德国通胀 (HICP)</translation>
    </message>
    <message>
        <source>IT Inflation (HICP)</source>
        <translation>意大利通胀 (HICP)</translation>
    </message>
    <message>
        <source>ES Unemployment</source>
        <translation>西班牙失业率</translation>
    </message>
    <message>
        <source>&amp;Grain Barge Movements</source>
        <translation>谷物驳船运输(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Soybean Export Sales</source>
        <translation>大豆出口销售(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Corn Export Sales</source>
        <translation>玉米出口销售(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Wheat Export Sales</source>
        <translation>小麦出口销售(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Soybean Stocks</source>
        <translation>大豆库存(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Corn Stocks</source>
        <translation>玉米库存(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Wheat Stocks</source>
        <translation>小麦库存(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Dollar (Advanced)</source>
        <translation>美元 (高级)(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;World Map</source>
        <translation>世界地图(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;FX Strength Meter (USD/EUR/...)</source>
        <translation>外汇强弱计 (USD/EUR/...)(&amp;F)</translation>
    </message>
    <message>
        <source>FX &amp;Matrix (G8 cross grid)</source>
        <translation>外汇矩阵 (G8 交叉网格)(&amp;M)</translation>
    </message>
    <message>
        <source>C&amp;orrelated Markets (follows the traded symbol)</source>
        <translation>相关市场 (跟随交易品种)(&amp;O)</translation>
    </message>
    <message>
        <source>Global Macro Matri&amp;x (G7 + EM: GDP/CPI/unemp)</source>
        <translation>全球宏观矩阵 (G7 + 新兴市场: GDP/CPI/失业)(&amp;X)</translation>
    </message>
    <message>
        <source>Confidence &amp;Heatmap (business + consumer, G7+EM)</source>
        <translation>信心热力图 (企业 + 消费者，G7+新兴市场)(&amp;H)</translation>
    </message>
    <message>
        <source>Bra&amp;zil Focus (EM survey: Selic/IPCA/BRL/GDP)</source>
        <translation>巴西 Focus (新兴市场调查: Selic/IPCA/BRL/GDP)(&amp;Z)</translation>
    </message>
    <message>
        <source>&amp;EU Macro (HICP + unemployment league table)</source>
        <translation>欧盟宏观 (HICP + 失业率排行表)(&amp;E)</translation>
    </message>
    <message>
        <source>C&amp;hokepoint Monitor (Shipping straits)</source>
        <translation>咽喉要道监视器 (航运海峡)(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Equities &amp;&amp; Breadth</source>
        <translation>股票与市场宽度(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Corporate Profits</source>
        <translation>企业利润(&amp;C)</translation>
    </message>
    <message>
        <source>Sector &amp;Heatmap</source>
        <translation>板块热力图(&amp;H)</translation>
    </message>
    <message>
        <source>Market &amp;Breadth</source>
        <translation>市场宽度(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Correlation Matrix (N×N heatmap)</source>
        <translation>相关性矩阵 (N×N 热力图)(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Sector Rotation (RS vs SPY)</source>
        <translation>板块轮动 (相对 SPY 强度)(&amp;S)</translation>
    </message>
    <message>
        <source>Macro &amp;Dashboard (DXY/10Y/VIX/Gold/Oil/BTC)</source>
        <translation>宏观仪表盘 (DXY/10Y/VIX/黄金/原油/BTC)(&amp;D)</translation>
    </message>
    <message>
        <source>Sector &amp;Treemap (S&amp;&amp;P 500 sectors)</source>
        <translation>板块树状图 (S&amp;&amp;P 500 板块)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Beta Tracker (vs SPY)</source>
        <translation>Beta 追踪器 (vs SPY)(&amp;B)</translation>
    </message>
    <message>
        <source>Market &amp;Internals (A/D + Arms)</source>
        <translation>市场内部指标 (A/D + Arms)(&amp;I)</translation>
    </message>
    <message>
        <source>Correlation &amp;Network Graph</source>
        <translation>相关性网络图(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Positioning &amp;&amp; Options</source>
        <translation>持仓与期权(&amp;P)</translation>
    </message>
    <message>
        <source>F&amp;und Leverage (table)</source>
        <translation>基金杠杆 (表格)(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Positioning — large traders (table)</source>
        <translation>持仓 — 大额交易者 (表格)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Passive Stakes (13G)</source>
        <translation>被动持股 (13G)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;ETF Flows</source>
        <translation>ETF 资金流(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Volatility Term Structure (VIX curve + SKEW)</source>
        <translation>波动率期限结构 (VIX 曲线 + SKEW)(&amp;V)</translation>
    </message>
    <message>
        <source>Expiration Cale&amp;ndar (OPEX / quad-witch / VIX settle)</source>
        <translation>到期日历 (OPEX / 四重到期 / VIX 结算)(&amp;N)</translation>
    </message>
    <message>
        <source>Put/Call &amp;Ratio</source>
        <translation>看跌/看涨比率(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;COT Report (Managed money)</source>
        <translation>COT 报告 (管理资金)(&amp;C)</translation>
    </message>
    <message>
        <source>Ca&amp;talysts &amp;&amp; Securities</source>
        <translation>催化剂与证券(&amp;T)</translation>
    </message>
    <message>
        <source>Trial Setbac&amp;ks (terminated / suspended)</source>
        <translation>试验挫折 (终止 / 暂停)(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;Going-Private Watch</source>
        <translation>私有化观察(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Late Filers</source>
        <translation>逾期申报者(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Tender Offers</source>
        <translation>要约收购(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Drug Shortages</source>
        <translation>药品短缺(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Trade Actions (Tariffs)</source>
        <translation>贸易行动 (关税)(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Buyback Tape</source>
        <translation>回购记录(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Spin-off Tape</source>
        <translation>分拆记录(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Bond Issuance</source>
        <translation>债券发行(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Deals &amp;&amp; Flags (M&amp;&amp;A, 13G, late filers)</source>
        <translation>交易与标记 (M&amp;&amp;A、13G、逾期申报)(&amp;D)</translation>
    </message>
    <message>
        <source>Pre&amp;diction Markets</source>
        <translation>预测市场(&amp;D)</translation>
    </message>
    <message>
        <source>Penny Scanner &amp;Panels</source>
        <translation>低价股扫描面板(&amp;P)</translation>
    </message>
    <message>
        <source>Crypto &amp;&amp; Energ&amp;y</source>
        <translation>加密与能源(&amp;Y)</translation>
    </message>
    <message>
        <source>Perp F&amp;unding (Multi-Exchange)</source>
        <translation>永续资金费率 (多交易所)(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Deribit Crypto Options (IV term structure — BYOD)</source>
        <translation>Deribit 加密期权 (IV 期限结构 — BYOD)(&amp;D)</translation>
    </message>
    <message>
        <source>Crypto &amp;Open Interest (OKX perps — BYOD)</source>
        <translation>加密未平仓量 (OKX 永续 — BYOD)(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Grid Price Map (NYISO power LMP — BYOD)</source>
        <translation>电网价格地图 (NYISO 电力 LMP — BYOD)(&amp;G)</translation>
    </message>
    <message>
        <source>Stablecoin &amp;Peg Monitor</source>
        <translation>稳定币锚定监视器(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Energy Inventories (crude/products/natgas)</source>
        <translation>能源库存 (原油/成品油/天然气)(&amp;E)</translation>
    </message>
    <message>
        <source>Petroleum &amp;Demand (implied / product supplied)</source>
        <translation>石油需求 (隐含 / 产品供应)(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Workflow</source>
        <translation>工作流(&amp;W)</translation>
    </message>
    <message>
        <source>Veylor &amp;Call-outs (what she called, time and price)</source>
        <translation>Veylor 喊单 (她喊了什么、时间和价格)(&amp;C)</translation>
    </message>
    <message>
        <source>Morning &amp;Packet (pre-session briefing)</source>
        <translation>晨间简报包 (盘前简报)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Market Clock</source>
        <translation>市场时钟(&amp;M)</translation>
    </message>
    <message>
        <source>Sound &amp;Lab</source>
        <translation>声音实验室(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Commander Profile</source>
        <translation>指挥官档案(&amp;C)</translation>
    </message>
    <message>
        <source>Contract &amp;Specs</source>
        <translation>合约规格(&amp;S)</translation>
    </message>
    <message>
        <source>Ship&apos;s Code&amp;x (databank)</source>
        <translation>飞船资料库 (数据库)(&amp;X)</translation>
    </message>
    <message>
        <source>Symbol &amp;Quote</source>
        <translation>品种报价(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Economic Calendar</source>
        <translation>经济日历(&amp;E)</translation>
    </message>
    <message>
        <source>S&amp;canner</source>
        <translation>扫描器(&amp;C)</translation>
    </message>
    <message>
        <source>Over&amp;view (Multi-symbol grid)</source>
        <translation>总览 (多品种网格)(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Notes (Per-symbol traders&apos; notes)</source>
        <translation>笔记 (按品种的交易笔记)(&amp;N)</translation>
    </message>
    <message>
        <source>News &amp;Feed (Symbol-tagged wire)</source>
        <translation>新闻资讯 (按品种标记的快讯)(&amp;F)</translation>
    </message>
    <message>
        <source>Session &amp;Stats (HOD/LOD/IB)</source>
        <translation>时段统计 (HOD/LOD/IB)(&amp;S)</translation>
    </message>
    <message>
        <source>Session &amp;P&amp;&amp;L (day P&amp;&amp;L, avg win/loss, drawdown)</source>
        <translation>时段 P&amp;&amp;L (当日 P&amp;&amp;L、平均盈/亏、回撤)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Log Viewer (tail ravoziv.log)</source>
        <translation>日志查看器 (tail ravoziv.log)(&amp;L)</translation>
    </message>
    <message>
        <source>D&amp;aily Briefing (morning summary)</source>
        <translation>每日简报 (晨间摘要)(&amp;A)</translation>
    </message>
    <message>
        <source>Symbol Co&amp;mpare (normalized overlay)</source>
        <translation>品种对比 (归一化叠加)(&amp;M)</translation>
    </message>
    <message>
        <source>Trade &amp;Ideas (signal scanner)</source>
        <translation>交易思路 (信号扫描器)(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;News Alerter (keyword toast)</source>
        <translation>新闻提醒 (关键词弹窗)(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Watchlist Filter (predicate scanner)</source>
        <translation>自选列表过滤器 (条件扫描器)(&amp;W)</translation>
    </message>
    <message>
        <source>Sym&amp;bol Search...</source>
        <translation>品种搜索(&amp;B)...</translation>
    </message>
    <message>
        <source>&amp;Timeframe</source>
        <translation>周期(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Lock Price Scale</source>
        <translation>锁定价格刻度(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Reset View</source>
        <translation>重置视图(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Journal Board</source>
        <translation>交易日志看板(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;Today&apos;s Review</source>
        <translation>今日复盘(&amp;T)</translation>
    </message>
    <message>
        <source>Trade &amp;Gallery</source>
        <translation>交易图库(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Playbook Tree</source>
        <translation>策略手册树(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Backup &amp;&amp; Export…</source>
        <translation>备份与导出(&amp;B)…</translation>
    </message>
    <message>
        <source>Sim &amp;Gym — Trade a Past Session…</source>
        <translation>模拟训练场 — 交易一个历史时段(&amp;G)…</translation>
    </message>
    <message>
        <source>&amp;Eval Gym — Rehearse a Funded Evaluation…</source>
        <translation>考核训练场 — 预演资金考核(&amp;E)…</translation>
    </message>
    <message>
        <source>Score a &amp;Level</source>
        <translation>为价位评分(&amp;L)</translation>
    </message>
    <message>
        <source>DOM &amp;Sonar</source>
        <translation>DOM 声呐(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>关闭(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Tones</source>
        <translation>提示音(&amp;T)</translation>
    </message>
    <message>
        <source>Tones + &amp;Voice</source>
        <translation>提示音 + 语音(&amp;V)</translation>
    </message>
    <message>
        <source>Order-Flow &amp;Call-outs</source>
        <translation>订单流喊单(&amp;C)</translation>
    </message>
    <message>
        <source>Flow &amp;Regime Call-outs</source>
        <translation>流动状态喊单(&amp;R)</translation>
    </message>
    <message>
        <source>What the terminal opens on: the order-flow DOM (footprint + liquidity heatmap built in) big in the CENTER; the Chart over the policy stream (central-bank speeches + regulatory wire tabbed) on the LEFT; and Correlated Markets — the traded symbol&apos;s complex (XLK/QQQ on an NQ day) plus all eleven S&amp;P sectors sorted by day move, live quotes + relative strength + real 1m-return correlation — over the watchlist over the Gamma Stream ladder on the RIGHT, with Bank Stress tabbed behind it. Preferences ▸ General changes it, or turns it off and restores your own last layout instead.</source>
        <translation>终端启动时打开的内容: 订单流 DOM (内置足迹图 + 流动性热力图) 大尺寸位于中央；图表位于政策流 (央行讲话 + 监管快讯，以标签页组合) 上方，位于左侧；相关市场 — 交易品种所属的板块 (NQ 交易日为 XLK/QQQ) 加上按当日涨跌排序的全部十一个 S&amp;P 板块，实时报价 + 相对强度 + 真实 1m 收益率相关性 — 位于自选列表上方，自选列表位于 Gamma Stream 阶梯上方，位于右侧，银行压力以标签页置于其后。可在 首选项 ▸ 常规 中更改，或关闭它并改为恢复你自己上次的布局。</translation>
    </message>
    <message>
        <source>MAX DENSITY around the order-flow DOM: the DOM big in the CENTER, Chart/T&amp;S/Watchlist left, Breadth/Macro/News right, Sector/Yields/Internals bottom</source>
        <translation>订单流 DOM 周围的最大密度: DOM 大尺寸位于中央，图表/T&amp;S/自选列表在左，市场宽度/宏观/新闻在右，板块/收益率/内部指标在底部</translation>
    </message>
    <message>
        <source>The order-flow DOM big in the CENTER, Chart + T&amp;S left, Sector Treemap/Watchlist/Breadth right, World Map + News bottom rail</source>
        <translation>订单流 DOM 大尺寸位于中央，图表 + T&amp;S 在左，板块树状图/自选列表/市场宽度在右，世界地图 + 新闻在底栏</translation>
    </message>
    <message>
        <source>Market-wide cockpit: Breadth + Watchlist left, hero Chart over the live SEC filings feed center, News + Corporate Actions right, and the Econ/Earnings calendars + IPO/M&amp;A pipeline + Trading Halts along the bottom — every live event pipeline on one wall</source>
        <translation>全市场驾驶舱: 市场宽度 + 自选列表在左，主图表位于实时 SEC 申报资讯上方居中，新闻 + 公司行动在右，经济/财报日历 + IPO/M&amp;A 管道 + 交易暂停在底部 — 所有实时事件管道集中在一面墙上</translation>
    </message>
    <message>
        <source>The order-flow DOM big in the CENTER, the chart family (Chart/Footprint/TPO/MTF) left, T&amp;S right, Positions + Orders bottom</source>
        <translation>订单流 DOM 大尺寸位于中央，图表家族 (图表/足迹图/TPO/MTF) 在左，T&amp;S 在右，持仓 + 订单在底部</translation>
    </message>
    <message>
        <source>&amp;Event Days</source>
        <translation>事件日(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Macro &amp;&amp; Rates</source>
        <translation>宏观与利率(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Global Macro</source>
        <translation>全球宏观(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Research</source>
        <translation>研究(&amp;R)</translation>
    </message>
    <message>
        <source>Penny Scanner momentum wall center, Chart + T&amp;S left, Watchlist + DOM right — click a runner to chart it</source>
        <translation>低价股扫描器动量墙居中，图表 + T&amp;S 在左，自选列表 + DOM 在右 — 点击强势股即可绘图</translation>
    </message>
    <message>
        <source>&amp;Order Flow</source>
        <translation>订单流(&amp;O)</translation>
    </message>
    <message>
        <source>The order-flow DOM big in the CENTER (footprint + meter built in), standalone Footprint left, T&amp;S + Order-Flow Gauge right</source>
        <translation>订单流 DOM 大尺寸位于中央 (内置足迹图 + 仪表)，独立足迹图在左，T&amp;S + 订单流仪表在右</translation>
    </message>
    <message>
        <source>The DOM big in the CENTER, Chart left, T&amp;S right, Positions + Order Entry bottom</source>
        <translation>DOM 大尺寸位于中央，图表在左，T&amp;S 在右，持仓 + 下单在底部</translation>
    </message>
    <message>
        <source>DOM + T&amp;S side by side</source>
        <translation>DOM + T&amp;S 并排</translation>
    </message>
    <message>
        <source>&amp;Options &amp;&amp; Vol</source>
        <translation>期权与波动率(&amp;O)</translation>
    </message>
    <message>
        <source>Re&amp;view</source>
        <translation>复盘(&amp;V)</translation>
    </message>
    <message>
        <source>Save Current Layout &amp;As…</source>
        <translation>当前布局另存为(&amp;A)…</translation>
    </message>
    <message>
        <source>My &amp;Layouts</source>
        <translation>我的布局(&amp;L)</translation>
    </message>
    <message>
        <source>Assign Current to Desk</source>
        <translation>将当前布局分配给工作台</translation>
    </message>
    <message>
        <source>&amp;Manage Layouts…</source>
        <translation>管理布局(&amp;M)…</translation>
    </message>
    <message>
        <source>&amp;Opening Layout…</source>
        <translation>启动布局(&amp;O)…</translation>
    </message>
    <message>
        <source>&amp;Multi-Monitor</source>
        <translation>多显示器(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Detach All Panels</source>
        <translation>分离所有面板(&amp;D)</translation>
    </message>
    <message>
        <source>Chart + Footprint on monitor 1, DOM + T&amp;S + orders on monitor 2</source>
        <translation>图表 + 足迹图在显示器 1，DOM + T&amp;S + 订单在显示器 2</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Export Workspace to JSON...</source>
        <translation>导出工作区为 JSON(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Import Workspace from JSON...</source>
        <translation>从 JSON 导入工作区(&amp;I)...</translation>
    </message>
    <message>
        <source>Wall La&amp;youts</source>
        <translation>墙布局(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;Capture Current Wall As...</source>
        <translation>捕获当前墙为(&amp;C)...</translation>
    </message>
    <message>
        <source>Wall &amp;Mode</source>
        <translation>墙模式(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Reset to defaults</source>
        <translation>恢复默认设置(&amp;R)</translation>
    </message>
    <message>
        <source>Restore &amp;Previous Workspace</source>
        <translation>恢复上一个工作区(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Save Current Chart as Preset…</source>
        <translation>将当前图表保存为预设(&amp;S)…</translation>
    </message>
    <message>
        <source>&amp;Manage Presets…</source>
        <translation>管理预设(&amp;M)…</translation>
    </message>
    <message>
        <source>&amp;Configure Study...</source>
        <translation>配置指标(&amp;C)...</translation>
    </message>
    <message>
        <source>&amp;Wind Tunnel — Test a Study on Recorded Tape...</source>
        <translation>风洞 — 用录制行情测试指标(&amp;W)...</translation>
    </message>
    <message>
        <source>Study &amp;Editor...</source>
        <translation>指标编辑器(&amp;E)...</translation>
    </message>
    <message>
        <source>&amp;Manage Plugins...</source>
        <translation>管理插件(&amp;M)...</translation>
    </message>
    <message>
        <source>&amp;Connections...</source>
        <translation>连接(&amp;C)...</translation>
    </message>
    <message>
        <source>Historical Bar &amp;Backfill...</source>
        <translation>历史K线回补(&amp;B)...</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>键盘快捷键(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;Go to Symbol…</source>
        <translation>转到品种(&amp;G)…</translation>
    </message>
    <message>
        <source>&amp;Report a Bug...</source>
        <translation>报告错误(&amp;R)...</translation>
    </message>
    <message>
        <source>Open &amp;Crash Log Folder</source>
        <translation>打开崩溃日志文件夹(&amp;C)</translation>
    </message>
    <message>
        <source>Check for &amp;Updates...</source>
        <translation>检查更新(&amp;U)...</translation>
    </message>
    <message>
        <source>&amp;About Quorvane Ravoziv</source>
        <translation>关于 Quorvane Ravoziv(&amp;A)</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>品种</translation>
    </message>
    <message>
        <source>S&amp;P SECTORS · by day move</source>
        <translation>S&amp;P 板块 · 按当日涨跌</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Delete Node</source>
        <translation>删除节点</translation>
    </message>
    <message>
        <source>Delete Group (keep members)</source>
        <translation>删除组 (保留成员)</translation>
    </message>
    <message>
        <source>S&amp;P 500 + Nasdaq-100 · 52-wk basis · DIST = % to extreme · click a row to load · not investment </source>
        <translation>S&amp;P 500 + Nasdaq-100 · 52 周基准 · 距离 = 距极值 % · 点击一行加载 · 非投资 </translation>
    </message>
    <message>
        <source>Turn voice off</source>
        <translation>关闭语音</translation>
    </message>
    <message>
        <source>Turn voice on</source>
        <translation>开启语音</translation>
    </message>
    <message>
        <source>Ambient bed</source>
        <translation>环境背景音</translation>
    </message>
    <message>
        <source>Ambient bed (assign one in the Sound Lab first)</source>
        <translation>环境背景音 (请先在声音实验室中分配)</translation>
    </message>
    <message>
        <source>P&amp;L at shock: —</source>
        <translation>冲击时 P&amp;L: —</translation>
    </message>
    <message>
        <source>&amp;God mode</source>
        <translation>上帝模式(&amp;G)</translation>
    </message>
    <message>
        <source>Group rows</source>
        <translation>分组行</translation>
    </message>
    <message>
        <source>Set Symbol…</source>
        <translation>设置品种…</translation>
    </message>
    <message>
        <source>Timeframe</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>Minutes…</source>
        <translation>分钟…</translation>
    </message>
    <message>
        <source>Range…</source>
        <translation>范围…</translation>
    </message>
    <message>
        <source>Jump to date…</source>
        <translation>跳转到日期…</translation>
    </message>
    <message>
        <source>Chart Type</source>
        <translation>图表类型</translation>
    </message>
    <message>
        <source>Candle Style</source>
        <translation>K线样式</translation>
    </message>
    <message>
        <source>Customize This Chart…</source>
        <translation>自定义此图表…</translation>
    </message>
    <message>
        <source>Link Group</source>
        <translation>联动组</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>对比</translation>
    </message>
    <message>
        <source>Compare With…</source>
        <translation>与…对比</translation>
    </message>
    <message>
        <source>Drawings</source>
        <translation>画线</translation>
    </message>
    <message>
        <source>Add ZigZag</source>
        <translation>添加 ZigZag</translation>
    </message>
    <message>
        <source>Price Scale</source>
        <translation>价格坐标</translation>
    </message>
    <message>
        <source>Reset View</source>
        <translation>重置视图</translation>
    </message>
    <message>
        <source>Copy Snapshot	F8</source>
        <translation>复制快照	F8</translation>
    </message>
    <message>
        <source>Alert at a Gamma Level</source>
        <translation>在 Gamma 价位设置预警</translation>
    </message>
    <message>
        <source>Autopsy This Bar…</source>
        <translation>剖析此K线…</translation>
    </message>
    <message>
        <source>Replay From Here</source>
        <translation>从此处回放</translation>
    </message>
    <message>
        <source>Unmute Alert</source>
        <translation>取消静音预警</translation>
    </message>
    <message>
        <source>Mute Alert</source>
        <translation>静音预警</translation>
    </message>
    <message>
        <source>Edit Price…</source>
        <translation>编辑价格…</translation>
    </message>
    <message>
        <source>Edit Fib Ratios…</source>
        <translation>编辑斐波那契比率…</translation>
    </message>
    <message>
        <source>Edit Text…</source>
        <translation>编辑文字…</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>Save Style as Preset…</source>
        <translation>将样式保存为预设…</translation>
    </message>
    <message>
        <source>Default for New Drawings</source>
        <translation>新画线的默认样式</translation>
    </message>
    <message>
        <source>Session P&amp;L</source>
        <translation>时段 P&amp;L</translation>
    </message>
    <message>
        <source>Name the setup you are drilling, from your own playbook. Every round trip you open AFTER declaring it is attributed to that node, and the scorecard grades COMPLIANCE — did I trade my plan — next to P&amp;L. Declaring later never back-dates a trip you already took.</source>
        <translation>从你自己的策略手册中命名你正在演练的形态。声明之后开仓的每笔往返交易都归属于该节点，评分卡在 P&amp;L 旁评定合规性 — 我是否按计划交易。事后声明不会回溯已完成的交易。</translation>
    </message>
    <message>
        <source>Delete Connection</source>
        <translation>删除连接</translation>
    </message>
    <message>
        <source>Disconnect All</source>
        <translation>全部断开</translation>
    </message>
    <message>
        <source>Remove From Group</source>
        <translation>从组中移除</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Slate</source>
        <translation>石板灰</translation>
    </message>
    <message>
        <source>Sky</source>
        <translation>天蓝</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>靛蓝</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>品红</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>青绿</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>青柠</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>粉色</translation>
    </message>
    <message>
        <source>no tags yet — MANAGE TAGS…</source>
        <translation>尚无标签 — 管理标签…</translation>
    </message>
    <message>
        <source>Copy tags from the trade above	Ctrl+D</source>
        <translation>从上方交易复制标签	Ctrl+D</translation>
    </message>
    <message>
        <source>Show this trade on Chart</source>
        <translation>在图表上显示此交易</translation>
    </message>
    <message>
        <source>REPLAY this trade (Game Film)</source>
        <translation>回放此交易 (比赛录像)</translation>
    </message>
    <message>
        <source>Delete this trade</source>
        <translation>删除此交易</translation>
    </message>
    <message>
        <source>New Alert…</source>
        <translation>新建预警…</translation>
    </message>
    <message>
        <source>New Book Alert…</source>
        <translation>新建盘口预警…</translation>
    </message>
    <message>
        <source>Clear Fired</source>
        <translation>清除已触发</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>Open Alerts Panel</source>
        <translation>打开预警面板</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>0DTE lens</source>
        <translation>0DTE 视角</translation>
    </message>
    <message>
        <source>Arm gamma alerts</source>
        <translation>启用 gamma 预警</translation>
    </message>
    <message>
        <source>Reset view</source>
        <translation>重置视图</translation>
    </message>
    <message>
        <source>Columns…</source>
        <translation>列…</translation>
    </message>
    <message>
        <source>Iceberg / stop-run detection…</source>
        <translation>冰山单 / 止损扫单检测…</translation>
    </message>
    <message>
        <source>Footprint bars</source>
        <translation>足迹图K线</translation>
    </message>
    <message>
        <source>Size emphasis</source>
        <translation>数量强调</translation>
    </message>
    <message>
        <source>Feel (experimental)</source>
        <translation>手感 (实验性)</translation>
    </message>
    <message>
        <source>Reconstructed-tape style</source>
        <translation>重建逐笔样式</translation>
    </message>
    <message>
        <source>Session stats box</source>
        <translation>时段统计框</translation>
    </message>
    <message>
        <source>Re-test GPU now</source>
        <translation>立即重新测试 GPU</translation>
    </message>
    <message>
        <source>Delta profile</source>
        <translation>Delta 分布</translation>
    </message>
    <message>
        <source>Reset all prices</source>
        <translation>重置所有价格</translation>
    </message>
    <message>
        <source>Reset above the last price</source>
        <translation>重置最新价上方</translation>
    </message>
    <message>
        <source>Reset below the last price</source>
        <translation>重置最新价下方</translation>
    </message>
    <message>
        <source>Find clusters…</source>
        <translation>查找聚集…</translation>
    </message>
    <message>
        <source>Clear cluster filter</source>
        <translation>清除聚集筛选</translation>
    </message>
    <message>
        <source>Cell view</source>
        <translation>单元格视图</translation>
    </message>
    <message>
        <source>Composite profile</source>
        <translation>复合分布</translation>
    </message>
    <message>
        <source>Clear split</source>
        <translation>清除拆分</translation>
    </message>
    <message>
        <source>&amp;Hedge Tape (model-implied dealer hedging)</source>
        <translation>对冲逐笔 (模型推算的交易商对冲)(&amp;H)</translation>
    </message>
    <message>
        <source>Gamma by &amp;Expiry (each expiry&apos;s walls and flip)</source>
        <translation>按到期日的 Gamma (各到期日的墙位与翻转点)(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Pin Risk Calendar (table)</source>
        <translation>钉住风险日历 (表格)(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Bankruptcy (Ch.11)</source>
        <translation>破产 (Ch.11)(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Restatements</source>
        <translation>财务重述(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Going Concern</source>
        <translation>持续经营疑虑(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Material Weakness</source>
        <translation>重大缺陷(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Filings Sheet (all EDGAR tapes)</source>
        <translation>申报汇总表 (所有 EDGAR 动态)(&amp;F)</translation>
    </message>
    <message>
        <source>Daily loss limit in account currency (realized since 18:00 ET plus open P&amp;L). 0 disables the limit entirely.</source>
        <translation>以账户货币计的每日亏损限额 (自 18:00 ET 起的已实现盈亏加未平仓 P&amp;L)。0 完全禁用该限额。</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>琥珀色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Sync timeframe within group</source>
        <translation>在组内同步周期</translation>
    </message>
    <message>
        <source>Show Quorvane</source>
        <translation>显示 Quorvane</translation>
    </message>
    <message>
        <source>Hide to Tray</source>
        <translation>隐藏到托盘</translation>
    </message>
    <message>
        <source>TWAP / V&amp;WAP Slicer</source>
        <translation>TWAP / V&amp;WAP 拆单器</translation>
    </message>
    <message>
        <source>Bac&amp;ktest</source>
        <translation>回测(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;Backtest Results (Sharpe/Sortino/DD)</source>
        <translation>回测结果 (Sharpe/Sortino/DD)(&amp;B)</translation>
    </message>
    <message>
        <source>Engine &amp;Diagnostics</source>
        <translation>引擎诊断(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Other</source>
        <translation>其他(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Manage Wall Layouts...</source>
        <translation>管理墙屏布局(&amp;M)...</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Chrome Default</source>
        <translation>界面默认</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>Line Style</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>Delete Drawing</source>
        <translation>删除画线</translation>
    </message>
    <message>
        <source>Modify...</source>
        <translation>修改...</translation>
    </message>
    <message>
        <source>Min size</source>
        <translation>最小数量</translation>
    </message>
    <message>
        <source>Clear tape</source>
        <translation>清空逐笔</translation>
    </message>
    <message>
        <source>DAILY P&amp;L vs LIMIT</source>
        <translation>当日 P&amp;L vs 限额</translation>
    </message>
    <message>
        <source>Process metrics from your journal — never P&amp;L.</source>
        <translation>来自交易日志的过程指标 — 绝非 P&amp;L。</translation>
    </message>
    <message>
        <source>SESSION P&amp;L</source>
        <translation>时段 P&amp;L</translation>
    </message>
    <message>
        <source>TIME-OF-DAY P&amp;L HEATMAP</source>
        <translation>日内时段 P&amp;L 热力图</translation>
    </message>
    <message>
        <source>Total P&amp;L</source>
        <translation>总 P&amp;L</translation>
    </message>
    <message>
        <source>No playbook saved yet. Draw your setups in Journal ▸ Playbook and save one — then a drill grades against your own rules instead of P&amp;L alone.</source>
        <translation>尚未保存策略手册。在 交易日志 ▸ 策略手册 中绘制你的策略并保存一个 — 之后演练将按你自己的规则评分，而不仅看 P&amp;L。</translation>
    </message>
    <message>
        <source>EQUITY CURVES — CUMULATIVE NET P&amp;L</source>
        <translation>权益曲线 — 累计净 P&amp;L</translation>
    </message>
    <message>
        <source>P&amp;L CALENDAR</source>
        <translation>P&amp;L 日历</translation>
    </message>
    <message>
        <source>CLOSED P&amp;L BY DAY x HOUR</source>
        <translation>按星期 x 小时的已实现 P&amp;L</translation>
    </message>
    <message>
        <source>closed P&amp;L bucketed by (day, hour) - DOW col = per-day, HR row = per-hour - amber = now</source>
        <translation>已实现 P&amp;L 按 (星期, 小时) 分桶 - DOW 列 = 每日，HR 行 = 每小时 - 琥珀色 = 当前</translation>
    </message>
    <message>
        <source>Day P&amp;L</source>
        <translation>当日 P&amp;L</translation>
    </message>
    <message>
        <source>Day P&amp;L ($)</source>
        <translation>当日 P&amp;L ($)</translation>
    </message>
    <message>
        <source>Day P&amp;L (%)</source>
        <translation>当日 P&amp;L (%)</translation>
    </message>
    <message>
        <source>T&amp;S Δ · 5s</source>
        <translation>T&amp;S Δ · 5s</translation>
    </message>
    <message>
        <source>The DOM, footprint, T&amp;S and volume profiles ride direct order-by-order Level 2 / Level 3 exchange depth - the real book, real-time, licensed for this terminal. US and European index futures both. No snapshots, no consolidated substitute.</source>
        <translation>DOM、足迹图、T&amp;S 和成交量分布直接基于逐笔委托的 Level 2 / Level 3 交易所深度 - 真实盘口、实时、已为本终端授权。美国和欧洲股指期货均支持。没有快照，也没有合并数据替代。</translation>
    </message>
    <message>
        <source>T&amp;S</source>
        <translation>T&amp;S</translation>
    </message>
    <message>
        <source>S&amp;P 500</source>
        <translation>S&amp;P 500</translation>
    </message>
</context>
<context>
    <name>Onboarding</name>
    <message>
        <source>STEP %1 OF %2</source>
        <translation>第 %1 步 / 共 %2 步</translation>
    </message>
    <message>
        <source>◐ DARK</source>
        <translation>◐ 深色</translation>
    </message>
    <message>
        <source>◑ LIGHT</source>
        <translation>◑ 浅色</translation>
    </message>
    <message>
        <source>What do you trade?</source>
        <translation>你交易什么？</translation>
    </message>
    <message>
        <source>&lt; BACK</source>
        <translation>&lt; 返回</translation>
    </message>
    <message>
        <source>Pick one to start - you can add more after.</source>
        <translation>先选一个开始，之后还可以再添加。</translation>
    </message>
    <message>
        <source>Which contracts?</source>
        <translation>哪些合约？</translation>
    </message>
    <message>
        <source>On what?</source>
        <translation>标的是什么？</translation>
    </message>
    <message>
        <source>Which markets?</source>
        <translation>哪些市场？</translation>
    </message>
    <message>
        <source>What kind of stock trader?</source>
        <translation>你是哪种股票交易者？</translation>
    </message>
    <message>
        <source>Which pairs?</source>
        <translation>哪些交易对？</translation>
    </message>
    <message>
        <source>FUTURES</source>
        <translation>期货</translation>
    </message>
    <message>
        <source>OPTIONS</source>
        <translation>期权</translation>
    </message>
    <message>
        <source>STOCKS</source>
        <translation>股票</translation>
    </message>
    <message>
        <source>CRYPTO</source>
        <translation>加密货币</translation>
    </message>
    <message>
        <source>FOREX</source>
        <translation>外汇</translation>
    </message>
    <message>
        <source>index, metals, energy</source>
        <translation>指数、金属、能源</translation>
    </message>
    <message>
        <source>index and single name</source>
        <translation>指数与个股</translation>
    </message>
    <message>
        <source>US, Europe, China</source>
        <translation>美国、欧洲、中国</translation>
    </message>
    <message>
        <source>perpetuals and spot</source>
        <translation>永续与现货</translation>
    </message>
    <message>
        <source>majors and crosses</source>
        <translation>主要货币对与交叉盘</translation>
    </message>
    <message>
        <source>dealer walls on the chart</source>
        <translation>图表上的做市商墙</translation>
    </message>
    <message>
        <source>buy and sell volume inside each bar</source>
        <translation>每根K线内的买卖成交量</translation>
    </message>
    <message>
        <source>where the day spent its time</source>
        <translation>当天价格停留的位置</translation>
    </message>
    <message>
        <source>says what is moving your market</source>
        <translation>告诉你是什么在推动市场</translation>
    </message>
    <message>
        <source>Pick as many as you watch.</source>
        <translation>你关注的都可以选。</translation>
    </message>
    <message>
        <source>This orders your market board.</source>
        <translation>这将决定你的行情板顺序。</translation>
    </message>
    <message>
        <source>What should be on it?</source>
        <translation>上面应该放些什么？</translation>
    </message>
    <message>
        <source>Pick none and you get a clean chart - add these any time.</source>
        <translation>都不选就是干净的图表，随时可以添加。</translation>
    </message>
    <message>
        <source>CONTINUE</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>SKIP</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>OPEN MY DESK</source>
        <translation>打开我的交易台</translation>
    </message>
    <message>
        <source>Your desk</source>
        <translation>你的交易台</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
</context>
<context>
    <name>PanelTitlesA</name>
    <message>
        <source>Account</source>
        <translation>账户</translation>
    </message>
    <message>
        <source>Vol Cone</source>
        <translation>波动率锥</translation>
    </message>
    <message>
        <source>Engine Diagnostics</source>
        <translation>引擎诊断</translation>
    </message>
    <message>
        <source>ICHIMOKU CLOUD</source>
        <translation>一目均衡云</translation>
    </message>
    <message>
        <source>ON-BALANCE VOLUME</source>
        <translation>能量潮</translation>
    </message>
</context>
<context>
    <name>PanelTitlesB</name>
    <message>
        <source>I&apos;m Veylor. Let&apos;s set up your desk.</source>
        <translation>我是 Veylor。我们来布置你的交易台。</translation>
    </message>
</context>
<context>
    <name>PanelTitlesC</name>
    <message>
        <source>NET P&amp;&amp;L</source>
        <translation>净盈亏</translation>
    </message>
    <message>
        <source>PROFIT FACTOR</source>
        <translation>盈利因子</translation>
    </message>
    <message>
        <source>MAX DRAWDOWN</source>
        <translation>最大回撤</translation>
    </message>
    <message>
        <source>Awaiting data…</source>
        <translation>等待数据…</translation>
    </message>
</context>
<context>
    <name>PanelTitlesD</name>
    <message>
        <source>&amp;Trading</source>
        <translation>交易(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Charts</source>
        <translation>图表(&amp;C)</translation>
    </message>
    <message>
        <source>Position &amp;Sizing (risk calculator)</source>
        <translation>仓位规模(&amp;S)（风险计算器）</translation>
    </message>
</context>
</TS>
