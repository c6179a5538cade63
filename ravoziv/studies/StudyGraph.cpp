// Graph preparation is cubic in the number of studies on a chart (a handful), so plain
// tables beat anything cleverer here.
#include "studies/StudyGraph.h"

#include "studies/Study.h"

namespace quorvane::studies {

// Works out which study reads which and computes them so that a source is ready before its
// readers. prepareGraph comes first: it turns requests into node indexes, marks the nodes that
// cannot be computed and returns the order. runNode is then called in that order, since it reads
// the upstream outputs in place. Both share the HtfCache, where a multiple is planned once and its
// bars are built when a study first needs them. Failed nodes are run as well, because that is how
// they get their placeholder and label.
HtfSlot& htfSlotFor(HtfCache& cache, int multiple, const BarSeries& series) {
    if (auto it = cache.multiples.find(multiple); it != cache.multiples.end())
        return it->second;
    // -1 marks a base step not yet worked out; the multiples in this cache share the one found
    // here.
    if (cache.baseStep == -1)
        cache.baseStep = seriesBaseStep(series);
    HtfSlot slot;
    slot.plan = planHigherTimeframe(series, multiple, cache.baseStep);
    return cache.multiples.emplace(multiple, std::move(slot)).first->second;
}

// The returned order holds each node once. The checks go from a node's own requests to loops,
// timeframes and failed sources, and a node that already failed keeps its first reason through the
// later ones.
std::vector<size_t> prepareGraph(std::vector<GraphNode>& nodes, const BarSeries& series, HtfCache& cache) {
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        GraphNode& node = nodes[i];
        node.upstream.assign(node.requests.size(), kNoNode);
        for (size_t r = 0; r < node.requests.size(); ++r) {
            // A source is a 1-based position on the chart, and 0 or less means none. With three
            // studies, source 2 becomes index 1, source 4 is refused, and source 2 asked for by
            // node 1 is the node itself. Refused requests keep kNoNode.
            const int64_t s = node.requests[r].source;
            if (s <= 0)
                continue;
            if (s > int64_t(n)) {
                node.error =
                    "study " + std::to_string(s) + " is not on this chart (there are " + std::to_string(n) + ")";
                node.failed = true;
            } else if (s == int64_t(i) + 1) {
                node.error = QT_TR_NOOP("a study cannot read itself");
                node.failed = true;
            } else {
                node.upstream[r] = size_t(s - 1);
            }
        }
    }
    // One flat n by n table: cell i * n + u says that node i reads node u, directly at first and
    // later through others. With n = 3, node 2 reading node 0 sets cell 6.
    std::vector<char> reach(n * n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t u : nodes[i].upstream) {
            if (u != kNoNode)
                reach[i * n + u] = 1;
        }
    }
    // Warshall's closure. The middle node k must be the outermost loop, or longer chains would be
    // missed: if 0 reads 1 and 1 reads 2, the round k = 1 adds 0 to 2.
    for (size_t k = 0; k < n; ++k) {
        for (size_t i = 0; i < n; ++i) {
            if (!reach[i * n + k])
                continue;
            for (size_t j = 0; j < n; ++j)
                reach[i * n + j] |= reach[k * n + j];
        }
    }
    for (size_t k = 0; k < n; ++k) {
        if (nodes[k].failed)
            continue;
        // A node that reaches itself is part of a loop. The scan after it finds nodes that merely
        // read into one, which get a different message because their own source setting is not the
        // cause.
        if (reach[k * n + k]) {
            nodes[k].error = QT_TR_NOOP("this study's sources lead back to itself - pick a different source");
            nodes[k].failed = true;
            continue;
        }
        for (size_t m = 0; m < n; ++m) {
            if (reach[k * n + m] && reach[m * n + m]) {
                nodes[k].error = QT_TR_NOOP("the study it reads is stuck in a loop, so there is nothing to read");
                nodes[k].failed = true;
                break;
            }
        }
    }
    for (GraphNode& node : nodes) {
        if (!node.study)
            continue;
        const int m = node.study->htfMultiple();
        if (m <= 0)
            continue;
        const HtfSlot& slot = htfSlotFor(cache, m, series);
        // An empty series is not held against the timeframe, and an error found earlier is kept.
        if (node.error.empty() && series.count > 0 && !slot.plan.error.empty()) {
            node.error = slot.plan.error;
            node.failed = true;
        }
    }
    // Failures travel from source to reader. If 0 reads 1, 1 reads 2 and 2 failed, the first pass
    // marks 1, the second marks 0 and the third changes nothing. A chain has at most n nodes, so n
    // passes are enough.
    for (size_t pass = 0; pass < n; ++pass) {
        bool changed = false;
        for (GraphNode& node : nodes) {
            if (node.failed)
                continue;
            for (size_t u : node.upstream) {
                if (u != kNoNode && nodes[u].failed) {
                    node.error = QT_TR_NOOP("the study it reads has nothing to compute");
                    node.failed = true;
                    changed = true;
                    break;
                }
            }
        }
        if (!changed)
            break;
    }
    std::vector<size_t> order;
    order.reserve(n);
    std::vector<char> placed(n, 0);
    // Takes the lowest index whose sources are placed, which keeps chart order where the
    // dependencies allow it: if 0 reads 2, the order is 1, 2, 0. Loops have failed by now, so they
    // cannot stall this.
    for (;;) {
        size_t pick = kNoNode;
        for (size_t i = 0; i < n && pick == kNoNode; ++i) {
            if (placed[i] || nodes[i].failed)
                continue;
            bool ready = true;
            for (size_t u : nodes[i].upstream)
                ready = ready && (u == kNoNode || placed[u]);
            if (ready)
                pick = i;
        }
        if (pick == kNoNode)
            break;
        placed[pick] = 1;
        order.push_back(pick);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!placed[i])
            order.push_back(i);
    }
    return order;
}

void runNode(GraphNode& node, std::vector<GraphNode>& nodes, const BarSeries& series, HtfCache& cache, size_t index) {
    Study* study = node.study;
    if (!study || !node.output)
        return;
    // The context lives on this stack frame and the study gets its address, so it holds only for
    // the duration of compute.
    StudyContext context;
    std::string contextError;
    const int m = study->htfMultiple();
    if (m > 0) {
        HtfSlot& slot = htfSlotFor(cache, m, series);
        if (!slot.plan.error.empty()) {
            if (series.count > 0)
                contextError = slot.plan.error;
        } else {
            // The first study to use a multiple pays for the resampling and later ones share the
            // bars.
            if (!slot.resampled) {
                slot.bars = resampleHigherTimeframe(series, slot.plan);
                slot.resampled = true;
            }
            context.htf = &slot.bars;
        }
    }
    // deps and depKeys both follow the order of the requests. An unresolved request keeps its
    // entry with null values, so the indexes still match.
    context.deps.resize(node.requests.size());
    context.depKeys.reserve(node.requests.size());
    for (size_t r = 0; r < node.requests.size(); ++r) {
        const DependencyRequest& request = node.requests[r];
        context.depKeys.push_back(request.key);
        const size_t u = node.upstream[r];
        if (u == kNoNode)
            continue;
        const GraphNode& up = nodes[u];
        if (up.failed || !up.output) {
            if (contextError.empty())
                contextError = QT_TR_NOOP("the study it reads has nothing to compute");
            continue;
        }
        // The values are handed on by pointer into the upstream output, which must not be resized
        // before this node is done.
        const int32_t line = request.line;
        if (line >= 0 && size_t(line) < up.output->subgraphs.size()) {
            DependencyOutput& dep = context.deps[r];
            dep.studyId = up.id;
            dep.label = up.study ? up.study->label() : std::string();
            dep.lineName = up.output->subgraphs[size_t(line)].name;
            dep.values = &up.output->subgraphs[size_t(line)].values;
        } else if (contextError.empty()) {
            contextError =
                "study " + std::to_string(request.source) + " has no line " + std::to_string(line) + " to read";
        }
    }
    // The reason found by prepareGraph wins over one found here.
    if (node.error.empty())
        node.error = contextError;
    // The placeholder has one empty value per bar, so its size matches the series and computeAll
    // does not take it for missing output. The checkpoint goes because the output it would
    // continue from has been cleared.
    if (node.failed || !node.error.empty()) {
        node.failed = true;
        node.output->clear();
        node.output->target = uint8_t(study->defaultTarget());
        Subgraph placeholder;
        placeholder.name = "unavailable";
        placeholder.style = SubgraphStyle::Line;
        placeholder.color = 0xffff6b35u;
        placeholder.width = 1.4f;
        placeholder.values.assign(series.count, kNoValue);
        node.output->subgraphs.push_back(std::move(placeholder));
        study->dropCheckpoint();
    } else {
        BarSeries withContext = series;
        withContext.context = &context;
        // A study that cannot resume starts at bar 0 whatever the caller asked for.
        study->compute(withContext, study->resumable() ? index : 0, *node.output);
    }
    study->dirty = false;
    std::string label = study->label();
    if (context.htf && context.htf->error.empty() && !context.htf->bars.empty())
        label += " " + htfIntervalTag(*context.htf) + " derived";
    // Only the first source with values is named, by its plain label: "SMA(20)" reading "RSI(14)"
    // becomes "SMA(20) of RSI(14)".
    for (const DependencyOutput& dep : context.deps) {
        if (dep.values) {
            label += " of " + dep.label;
            break;
        }
    }
    if (!node.error.empty())
        label += " - " + node.error;
    node.label = std::move(label);
    // computeAll reads this flag to decide whether the readers of this node must run again.
    node.ran = true;
}

} // namespace quorvane::studies
