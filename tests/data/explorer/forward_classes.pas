unit Forwards;

interface

type
  TBar = class;
  EMyError = class(Exception);
  TFooClass = class of TFoo;

  TFoo = class(TObject)
    FBar: TBar;
  end;

  TBar = class
    FCount: Integer;
  end;

implementation

end.
