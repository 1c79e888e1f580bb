unit Mailer;

interface

type
  TMailer = class
  public
    procedure Send;
    procedure Extend;
    function Pending: Integer;
  end;

  TQueue = class
    procedure Flush;
  end;

implementation

end.
