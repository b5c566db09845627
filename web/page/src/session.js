// What the page holds between two runs: the pick, the page shown and the
// What-if changes. One object, so that every module reads the same values.

export const session = {
  picked: null,          // {inputs: [{path, name}], operands: [...], problems: [...]}
  shown: null,           // {pages: Map(name -> html), first: name, overview: bool, current}
  pickStart: 0,          // when the pick being shown was made (performance.now())
  changeStart: 0,        // when the change being shown was asked for
  changes: [],           // the planner's what-if changes, as capacity_view -what-if reads them
  changedMonth: null,    // the changed month's JSON, while there are changes
  gapsAsked: false,      // the next run adds -close-gaps
  closures: {required: [], all: []},  // the changes that close the gaps shown, by demand
  choices: null,         // the picked month's users, templates and roles (-what-if-choices)
  choicesPending: false, // a pick waits for its choices before it is done
};
