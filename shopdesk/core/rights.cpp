#include "rights.h"

namespace sd::rights {

const QVector<Governed>& governed()
{
    static const QVector<Governed> g = {
        {1, 1, "N3"},  {1, 2, "N12"}, {1, 3, "N15"}, {1, 4, "N14"}, {1, 5, "N28"}, {1, 6, "N20"}, {1, 7, "N22"},
        {2, 1, "N25"}, {2, 2, "N26"}, {2, 3, "N27"}, {2, 4, "N30"},
        {3, 1, "N13"}, {3, 2, "N19"},
        {4, 1, "N17"}, {4, 2, "N18"}, {4, 3, "N23"}, {4, 4, "Njiaoban"}, {4, 4, "Njiaoban_jilu"}, {4, 6, "N_jingying_fenxi"},
        {5, 1, "N21"}, {5, 2, "N9"},  {5, 3, "N10"}, {5, 4, "N11"},
        // toolbar buttons that open the same windows
        {4, 1, "ToolButton1"}, {4, 3, "ToolButton4"}, {2, 1, "ToolButton2"},
        {3, 1, "ToolButton16"}, {3, 2, "ToolButton10"}, {4, 2, "ToolButton9"},
    };
    return g;
}

bool allows(const QString& rights, int position)
{
    if (position < 1 || position > rights.size()) return true;
    return rights[position - 1] != u'0';
}

}  // namespace sd::rights
